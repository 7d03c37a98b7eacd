/*
 * Gives track tables one object through which to load and save column layouts, passing the work to
 * StoredColumns over a shared settings store. The text methods bypass the codec, so they can read
 * or store bytes that are not a valid layout.
 */
#include "OstrelUI/table/ColumnLayoutStore.h"

#include "OstrelPlatform/settings/MemorySettingsStore.h"

namespace ostrel {

ColumnLayoutStore::ColumnLayoutStore(QObject *parent)
    : ColumnLayoutStore(std::make_shared<MemorySettingsStore>(), parent)
{}

// A null store is replaced by an in-memory one, so the other methods can dereference m_store
// without a check.
ColumnLayoutStore::ColumnLayoutStore(std::shared_ptr<SettingsStore> store, QObject *parent)
    : QObject(parent), m_store(store ? std::move(store) : std::make_shared<MemorySettingsStore>())
{}

std::optional<StoredColumns> ColumnLayoutStore::load(TrackTableKind kind) const
{
    return StoredColumns::load(kind, *m_store);
}

void ColumnLayoutStore::save(const StoredColumns &layout, TrackTableKind kind)
{
    StoredColumns::save(layout, kind, *m_store);
}

QString ColumnLayoutStore::storedText(const QString &kind) const
{
    const std::optional<TrackTableKind> tableKind = fromRawValue<TrackTableKind>(kind.toStdString());
    if (!tableKind)
        return {};
    return QString::fromUtf8(m_store->bytesValue(StoredColumns::key(*tableKind)).value_or(QByteArray()));
}

void ColumnLayoutStore::storeText(const QString &kind, const QString &text)
{
    // An unknown kind writes nothing.
    if (const std::optional<TrackTableKind> tableKind = fromRawValue<TrackTableKind>(kind.toStdString()))
        m_store->setBytes(StoredColumns::key(*tableKind), text.toUtf8());
}

} // namespace ostrel
