#pragma once
// DownloadsSource: the account's downloads as the Downloads page reads and drives them.
// DownloadStoreSource answers from the account's DownloadStore and tells `changed` whenever the store
// raises its revision; tests give their own. Main thread.
#include <QObject>
#include <QString>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/downloads/DownloadCollection.h"
#include "OstrelCore/downloads/DownloadSyncPlan.h"
#include "OstrelCore/downloads/DownloadWait.h"
#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelStore/downloads/DownloadStore.h"
#endif

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class DownloadsSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // In the order they were added.
    virtual std::vector<DownloadCollection> collections() const = 0;
    virtual DownloadState downloadState(const CollectionRef &ref) const = 0;
    virtual HeldCount progress(const DownloadCollection &collection) const = 0;
    virtual bool isDownloading(const DownloadCollection &collection) const = 0;
    virtual int64_t collectionBytes(const DownloadCollection &collection) const = 0;
    virtual int64_t totalBytes() const = 0;
    virtual int64_t queuedCount() const = 0;
    virtual bool isBlockedByLimit() const = 0;
    virtual std::optional<DownloadWait> waitReason() const = 0;
    virtual StorageLimit storageLimit() const = 0;
    // The Downloads folder while downloads stand stopped because its disk is full; else none.
    virtual std::optional<QString> fullDiskFolder() const { return std::nullopt; }
    // While they stand stopped so: the bytes free on that disk when they stopped; else none.
    virtual std::optional<int64_t> fullDiskFreeBytes() const { return std::nullopt; }
    // A screen's sync pass (joined with a running one, and one more asked for after it).
    virtual QCoro::Task<void> sync() = 0;
    virtual QCoro::Task<void> removeDownload(CollectionRef ref) = 0;

signals:
    void changed();
};

class DownloadStoreSource final : public DownloadsSource {
    Q_OBJECT
public:
    explicit DownloadStoreSource(std::shared_ptr<DownloadStore> store, QObject *parent = nullptr);

    std::vector<DownloadCollection> collections() const override { return m_store->collections(); }
    DownloadState downloadState(const CollectionRef &ref) const override { return m_store->downloadState(ref); }
    HeldCount progress(const DownloadCollection &collection) const override { return m_store->progress(collection); }
    bool isDownloading(const DownloadCollection &collection) const override
    {
        return m_store->isDownloading(collection);
    }
    int64_t collectionBytes(const DownloadCollection &collection) const override
    {
        return m_store->collectionBytes(collection);
    }
    int64_t totalBytes() const override { return m_store->totalBytes(); }
    int64_t queuedCount() const override { return m_store->queuedCount(); }
    bool isBlockedByLimit() const override { return m_store->isBlockedByLimit(); }
    std::optional<DownloadWait> waitReason() const override { return m_store->waitReason(); }
    StorageLimit storageLimit() const override { return m_store->storageLimit(); }
    std::optional<QString> fullDiskFolder() const override { return m_store->fullDiskFolder(); }
    std::optional<int64_t> fullDiskFreeBytes() const override { return m_store->fullDiskFreeBytes(); }
    QCoro::Task<void> sync() override;
    QCoro::Task<void> removeDownload(CollectionRef ref) override;

private:
    std::shared_ptr<DownloadStore> m_store;
};

} // namespace ostrel
