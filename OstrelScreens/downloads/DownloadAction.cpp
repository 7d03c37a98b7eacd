#include "OstrelScreens/downloads/DownloadAction.h"

#include "OstrelPlatform/system/FreeSpace.h"

namespace ostrel {

QVariantMap DownloadActionItem::toVariant() const
{
    QVariantMap map{{QStringLiteral("id"), QString::fromStdString(id)},
                    {QStringLiteral("symbol"), QString::fromStdString(symbol)},
                    {QStringLiteral("label"), QString::fromStdString(label)},
                    {QStringLiteral("isLit"), isLit},
                    {QStringLiteral("scale"), scale}};
    if (progress)
        map.insert(QStringLiteral("progress"),
                   *progress < 0 ? QVariant(QStringLiteral("indeterminate")) : QVariant(*progress));
    if (confirmation)
        map.insert(
            QStringLiteral("confirmation"),
            QVariantMap{{QStringLiteral("title"), QString::fromStdString(confirmation->title)},
                        {QStringLiteral("message"), QString::fromStdString(confirmation->message)},
                        {QStringLiteral("destructiveLabel"), QString::fromStdString(confirmation->destructiveLabel)}});
    return map;
}

namespace {

constexpr int64_t diskStopMegabyte = int64_t(1) << 20;

std::string diskStopMegabytes(int64_t bytes)
{
    return std::to_string(bytes / diskStopMegabyte) + " MB";
}

} // namespace

bool stoppedByReserve(std::optional<int64_t> freeBytes)
{
    return freeBytes && *freeBytes >= diskStopMegabyte;
}

std::string diskStopReason(std::optional<int64_t> freeBytes, const std::string &disk)
{
    if (!stoppedByReserve(freeBytes))
        return "the disk is full";
    return "Ostrel keeps " + diskStopMegabytes(freeSpaceReserveBytes) + " free on " + disk + ", and " +
           diskStopMegabytes(*freeBytes) + " is free now";
}

std::string diskStopActionLabel(std::optional<int64_t> freeBytes)
{
    if (!stoppedByReserve(freeBytes))
        return "Download Stopped, the Disk Is Full";
    return "Download Stopped, Ostrel Keeps " + diskStopMegabytes(freeSpaceReserveBytes) + " Free on This Disk";
}

DownloadActionItem downloadActionItem(const DownloadState &state, const std::string &name)
{
    DownloadActionItem item;
    const DownloadActionItem::Confirmation removal{"Remove \u201C" + name + "\u201D from your downloads?",
                                                   "Tracks another download needs stay on this computer.",
                                                   "Remove Download"};
    switch (state.kind) {
    case DownloadState::Kind::notDownloaded:
        item.label = "Download";
        item.symbol = "arrow.down.circle";
        item.downloadsOnClick = true;
        break;
    case DownloadState::Kind::downloading:
        if (state.diskFull) {
            // Nothing moves: the full-drive glyph instead of a ring, and no light.
            item.label = diskStopActionLabel(state.freeBytes);
            item.symbol = "externaldrive.badge.exclamationmark";
            item.confirmation = removal;
            break;
        }
        item.label = "Downloading";
        item.symbol = "arrow.down.circle";
        item.isLit = true;
        item.progress = state.total < 1 ? -1.0 : double(state.downloaded) / double(state.total);
        item.confirmation = removal;
        break;
    case DownloadState::Kind::downloaded:
        item.label = "Downloaded";
        item.symbol = "arrow.down.circle.fill";
        item.isLit = true;
        item.confirmation = removal;
        break;
    }
    return item;
}

DownloadAction::DownloadAction(LibraryContext context, CollectionRef collection, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_collection(std::move(collection))
{
    m_item = downloadActionItem(
        m_context.downloads ? m_context.downloads->downloadState(m_collection) : DownloadState{}, m_collection.title());
}

DownloadAction::~DownloadAction() = default;

void DownloadAction::refresh()
{
    DownloadActionItem next = downloadActionItem(
        m_context.downloads ? m_context.downloads->downloadState(m_collection) : DownloadState{}, m_collection.title());
    if (next == m_item)
        return;
    m_item = std::move(next);
    Q_EMIT itemChanged();
}

void DownloadAction::trigger()
{
    refresh();
    if (m_item.downloadsOnClick)
        m_tasks.start(m_context.download(m_collection));
}

void DownloadAction::confirm()
{
    m_tasks.start(m_context.removeDownload(m_collection));
}

} // namespace ostrel
