#include "OstrelScreens/downloads/DownloadsSource.h"

namespace ostrel {

DownloadStoreSource::DownloadStoreSource(std::shared_ptr<DownloadStore> store, QObject *parent)
    : DownloadsSource(parent), m_store(std::move(store))
{
    connect(m_store.get(), &DownloadStore::revisionChanged, this, &DownloadsSource::changed);
}

QCoro::Task<void> DownloadStoreSource::sync()
{
    // The task holds the store, so the source may go while the pass runs.
    const std::shared_ptr<DownloadStore> store = m_store;
    co_await store->sync(false);
}

QCoro::Task<void> DownloadStoreSource::removeDownload(CollectionRef ref)
{
    const std::shared_ptr<DownloadStore> store = m_store;
    co_await store->removeDownload(std::move(ref));
}

} // namespace ostrel
