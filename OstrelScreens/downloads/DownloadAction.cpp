/*
 * Turns a collection's download state into the button a page shows and the sentences a screen
 * reader hears. The free functions hold the wording and depend only on their arguments;
 * DownloadAction keeps the last state and item, and refresh() compares a fresh reading with them
 * so that signals go out only on a change. A click runs through trigger() into the
 * downloadAndTell() task, a confirmed removal through confirm(). Two flags carry over between
 * those calls: whether a disappearance was asked for, and whether something was already announced
 * for the current start.
 */
#include "OstrelScreens/downloads/DownloadAction.h"

#include <QPointer>

#include "OstrelPlatform/system/FreeSpace.h"
#include "OstrelUI/accessibility/SpokenStates.h"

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
    // Integer division drops the rest: 20,447,232 bytes (19.5 MB) reads "19 MB".
    return std::to_string(bytes / diskStopMegabyte) + " MB";
}

} // namespace

bool stoppedByReserve(std::optional<int64_t> freeBytes)
{
    // At exactly 1,048,576 bytes the reserve is named; one byte less would print as "0 MB", so
    // that counts as a full disk.
    return freeBytes && *freeBytes >= diskStopMegabyte;
}

std::string diskStopReason(std::optional<int64_t> freeBytes, const std::string &disk)
{
    if (!stoppedByReserve(freeBytes))
        return "the disk is full";
    // stoppedByReserve() is true only when freeBytes has a value, so it can be dereferenced here.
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
    // Attached below to every state but notDownloaded, whose click starts the download without a
    // question.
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
        // Tested before the running case, so progress stays unset and the spoken progress becomes
        // empty as well.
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
        // 3 of 12 tracks give 0.25. The -1 for a total of 0 avoids the division and becomes
        // "indeterminate" in toVariant().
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

std::optional<std::string> downloadAnnouncement(const DownloadState &before, const DownloadState &after,
                                                const std::string &name, bool removing,
                                                std::optional<ServerError> failure)
{
    using Kind = DownloadState::Kind;
    // A download that was already stopped is not announced again when only its free bytes or
    // counts change.
    const bool wasStopped = before.kind == Kind::downloading && before.diskFull;
    if (after.kind == Kind::downloaded && before.kind != Kind::downloaded)
        return name + " downloaded";
    // Also a download the disk stops before a byte of it is seen running.
    if (!wasStopped && after.kind == Kind::downloading && after.diskFull)
        return name + " stopped downloading: " + diskStopReason(after.freeBytes);
    // Without a removal under way, a running download that vanishes counts as failed, even when no
    // error is known; the general reason then stands.
    if (before.kind == Kind::downloading && after.kind == Kind::notDownloaded && !removing) {
        std::string reason = "something went wrong";
        if (failure) {
            switch (failure->kind()) {
            case ServerError::Kind::unreachable:
                reason = "can't reach your Jellyfin server";
                break;
            case ServerError::Kind::notFound:
                reason = "the server no longer has it";
                break;
            case ServerError::Kind::unauthorized:
            case ServerError::Kind::refused:
                reason = "the server refused it";
                break;
            // These say nothing a listener could act on, so the general reason is kept.
            case ServerError::Kind::tooOld:
            case ServerError::Kind::other:
                break;
            }
        }
        return "Couldn't download " + name + ": " + reason;
    }
    return std::nullopt;
}

DownloadAction::DownloadAction(LibraryContext context, CollectionRef collection, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_collection(std::move(collection))
{
    // The first reading bypasses follow(), so a page opened on a finished download announces
    // nothing.
    m_state = currentState();
    m_item = downloadActionItem(m_state, m_collection.title());
    m_spokenProgress = m_item.progress ? SpokenStates::downloadProgress(*m_item.progress) : QString();
}

DownloadAction::~DownloadAction() = default;

DownloadState DownloadAction::currentState() const
{
    return m_context.downloads ? m_context.downloads->downloadState(m_collection) : DownloadState{};
}

void DownloadAction::follow(const DownloadState &state)
{
    // This has to come before the two assignments below: it needs the previous m_state, and
    // m_removing as it was when the state changed.
    const std::optional<std::string> told =
        downloadAnnouncement(m_state, state, m_collection.title(), m_removing,
                             m_context.downloads ? m_context.downloads->failure() : std::nullopt);
    // While the state still reads as downloading, a removal may be under way, so the flag survives
    // refreshes that only change the counts. Any other state settles it.
    if (state.kind != DownloadState::Kind::downloading)
        m_removing = false;
    m_state = state;
    if (told) {
        m_toldSince = true;
        Q_EMIT announcement(QString::fromStdString(*told));
    }
}

void DownloadAction::refresh()
{
    // State and item are compared separately, because different states can give equal items:
    // stopped with 19 MB free and stopped with 12 MB free draw the same button.
    const DownloadState state = currentState();
    if (!(state == m_state))
        follow(state);
    DownloadActionItem next = downloadActionItem(state, m_collection.title());
    if (next == m_item)
        return;
    m_item = std::move(next);
    // The spoken text has its own signal, so a step of the ring that leaves the wording unchanged
    // is not reported as new speech.
    const QString spoken = m_item.progress ? SpokenStates::downloadProgress(*m_item.progress) : QString();
    if (spoken != m_spokenProgress) {
        m_spokenProgress = spoken;
        Q_EMIT spokenProgressChanged();
    }
    Q_EMIT itemChanged();
}

void DownloadAction::trigger()
{
    // The click is judged on the current state; the item on screen may come from an older reading.
    refresh();
    if (!m_item.downloadsOnClick)
        return;
    // A flag left over from an earlier confirm() would silence a failure of this new download.
    m_removing = false;
    // Told here because downloadAnnouncement() has no sentence for a start.
    Q_EMIT announcement(QStringLiteral("Downloading %1").arg(QString::fromStdString(m_collection.title())));
    m_tasks.start(downloadAndTell());
}

QCoro::Task<void> DownloadAction::downloadAndTell()
{
    // The action can be destroyed while the download call is awaited, so no member is touched
    // after the await until this pointer has been checked.
    const QPointer<DownloadAction> self(this);
    // Cleared before the await, so that anything follow() announces during this start counts as
    // told.
    m_toldSince = false;
    co_await m_context.download(m_collection);
    if (!self)
        co_return;
    // Takes in the state the finished call left behind; follow() may announce it here and set
    // m_toldSince, which the test below relies on.
    refresh();
    // A start the server refused (the track list not fetched, say) never showed as running: its
    // failure is told now, as a failure seen running would have been.
    const std::optional<ServerError> failure = m_context.downloads ? m_context.downloads->failure() : std::nullopt;
    if (m_toldSince || m_state.kind != DownloadState::Kind::notDownloaded || !failure)
        co_return;
    // The made-up running state before m_state selects the failure branch of
    // downloadAnnouncement(), so both kinds of failure share one wording.
    if (const std::optional<std::string> told =
            downloadAnnouncement(DownloadState::downloading(0, 0), m_state, m_collection.title(), false, failure)) {
        m_toldSince = true;
        Q_EMIT announcement(QString::fromStdString(*told));
    }
}

void DownloadAction::confirm()
{
    // Set before the task starts, so that a refresh() during the removal already finds it and
    // reports no failure.
    m_removing = true;
    m_tasks.start(m_context.removeDownload(m_collection));
}

} // namespace ostrel
