/*
 * Keeps per-account favourite marks and revision counters in memory and announces their changes
 * through Qt signals. Setters store a value first and pass through one shared notifier only when
 * it differs. A favourite change writes its mark before waiting for the server, then uses a
 * per-item token to decide whether a failure may still undo it. The QML entry points turn text
 * into item ids and use the same paths.
 */
#include "OstrelScreens/library/context/LibraryEdits.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LoadState.h"
#include "OstrelServer/LibraryWrites.h"

#include <QPointer>

namespace ostrel {

LibraryEdits::LibraryEdits(std::shared_ptr<LibraryWrites> server, ServerErrorHandler onServerError, QObject *parent)
    : QObject(parent), m_server(std::move(server)), m_onServerError(std::move(onServerError))
{}

LibraryEdits::~LibraryEdits() = default;

void LibraryEdits::changed(void (LibraryEdits::*signal)())
{
    // Raised before either signal, so a slot on the specific signal already reads the new
    // revision.
    ++m_revision;
    Q_EMIT(this->*signal)();
    Q_EMIT revisionChanged();
}

void LibraryEdits::setMarks(Marks marks)
{
    if (!assignChanged(m_marks, std::move(marks)))
        return;
    changed(&LibraryEdits::marksChanged);
}

void LibraryEdits::setNotice(std::optional<std::string> notice)
{
    if (!assignChanged(m_notice, std::move(notice)))
        return;
    changed(&LibraryEdits::noticeChanged);
}

void LibraryEdits::setPlaylistsRevision(int64_t revision)
{
    if (!assignChanged(m_playlistsRevision, revision))
        return;
    changed(&LibraryEdits::playlistsRevisionChanged);
}

int64_t LibraryEdits::entriesRevision(const ItemID &playlist) const
{
    const auto found = m_entriesRevisions.find(playlist);
    return found == m_entriesRevisions.end() ? 0 : found->second;
}

bool LibraryEdits::isFavourite(const ItemID &item, bool fallback) const
{
    const auto found = m_marks.find(item);
    return found == m_marks.end() ? fallback : found->second;
}

QCoro::Task<void> LibraryEdits::toggleFavourite(ItemID item, bool fallback, CancelToken token)
{
    // With no mark and fallback true this sends false; a second toggle with the same fallback
    // finds that mark and sends true.
    const bool on = !isFavourite(item, fallback);
    co_await setFavourite(std::move(item), on, std::move(token));
}

QCoro::Task<std::optional<ServerError>> LibraryEdits::setFavourite(ItemID item, bool on, CancelToken token)
{
    // Empty means the item had no mark, which differs from false: without a mark, readers use
    // their fallback.
    std::optional<bool> before;
    if (const auto found = m_marks.find(item); found != m_marks.end())
        before = found->second;
    Marks marks = m_marks;
    marks[item] = on;
    setMarks(std::move(marks));
    // Counts even when the mark already had this value, so a repeated request also overtakes the
    // one before it.
    const int64_t change = ++m_tokens[item];

    // The object may be destroyed during the wait, so members are touched afterwards only once
    // self proves non-null.
    QPointer<LibraryEdits> self(this);
    const std::shared_ptr<LibraryWrites> server = m_server;
    std::optional<ServerError> failure;
    bool cancelled = false;
    try {
        co_await server->setFavourite(item, on, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        cancelled = true;
    }
    if (!self) {
        if (cancelled)
            throw CancellationError();
        co_return failure;
    }
    if (!failure && !cancelled) {
        ++m_favouritesRevision;
        changed(&LibraryEdits::favouritesRevisionChanged);
        co_return std::nullopt;
    }

    const auto latest = m_tokens.find(item);
    // If changes 1 and 2 overlap and 1 fails, it finds 2 here and leaves the mark alone.
    const bool overtaken = latest == m_tokens.end() || latest->second != change;
    if (overtaken) {
        // A newer change owns the mark.
        if (cancelled)
            throw CancellationError();
        co_return std::nullopt;
    }
    // Starts from the current marks, not those from before the wait, so other items' changes made
    // meanwhile survive.
    Marks restored = m_marks;
    if (before)
        restored[item] = *before;
    else
        restored.erase(item);
    setMarks(std::move(restored));
    if (cancelled)
        throw CancellationError();
    if (!token.isCancelled()) {
        if (m_onServerError)
            m_onServerError(*failure);
        setNotice(failureText(*failure));
    }
    co_return failure;
}

void LibraryEdits::entriesChanged(const ItemID &playlist)
{
    ++m_entriesRevisions[playlist];
    changed(&LibraryEdits::entriesRevisionsChanged);
}

QString LibraryEdits::noticeText() const
{
    return m_notice ? QString::fromStdString(*m_notice) : QString();
}

bool LibraryEdits::favourite(const QString &itemID, bool fallback) const
{
    return isFavourite(ItemID::jellyfin(itemID.toStdString()), fallback);
}

void LibraryEdits::toggle(const QString &itemID, bool fallback)
{
    // The scope's token reaches the server request; once cancelled, it also silences the handler
    // and the notice.
    m_tasks.start(toggleFavourite(ItemID::jellyfin(itemID.toStdString()), fallback, m_tasks.token()));
}

qint64 LibraryEdits::entriesRevisionOf(const QString &playlistID) const
{
    return entriesRevision(ItemID::jellyfin(playlistID.toStdString()));
}

std::string LibraryEdits::failureText(const ServerError &error)
{
    return *loadStateMessage(loadState(error));
}

} // namespace ostrel
