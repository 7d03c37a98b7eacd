/*
 * Keeps favourite marks per item in a map that setFavourite writes before the server is asked and
 * isFavourite reads, so a reader sees the new mark while the request is still running. Each change
 * takes a number, which lets a late failure tell whether the mark is still its own.
 */
#include "Ostrel/session/ServerLibraryEdits.h"

#include <QPointer>

namespace ostrel {

ServerLibraryEdits::ServerLibraryEdits(std::shared_ptr<LibraryEdits> server,
                                       std::function<void(ServerError)> onServerError, QObject *parent)
    : LibraryEditsModel(parent), m_server(std::move(server)), m_onServerError(std::move(onServerError))
{}

ServerLibraryEdits::~ServerLibraryEdits() = default;

bool ServerLibraryEdits::isFavourite(const ItemID &item, bool fallback) const
{
    const auto found = m_marks.find(item);
    return found == m_marks.end() ? fallback : found->second.on;
}

QCoro::Task<std::optional<ServerError>> ServerLibraryEdits::setFavourite(ItemID item, bool on)
{
    std::optional<Mark> before;
    if (const auto found = m_marks.find(item); found != m_marks.end())
        before = found->second;
    const int64_t change = ++m_changes;
    m_marks[item] = Mark{on, change};
    emit marksChanged();

    // The object may be destroyed during the wait, so the server is held by a local copy and self
    // is tested before any member is used again.
    QPointer<ServerLibraryEdits> self(this);
    const std::shared_ptr<LibraryEdits> server = m_server;
    std::optional<ServerError> failure;
    try {
        co_await server->setFavourite(item, on);
    } catch (const ServerError &error) {
        failure = error;
    }
    if (!self || !failure)
        co_return failure;

    const auto found = m_marks.find(item);
    // If change 1 fails after change 2 marked the same item, the stored 2 differs from 1 and the
    // newer mark stays.
    const bool superseded = found == m_marks.end() || found->second.change != change;
    if (!superseded) {
        if (before)
            found->second = *before;
        else
            m_marks.erase(found);
        emit marksChanged();
    }
    if (m_onServerError)
        m_onServerError(*failure);
    co_return failure;
}

void ServerLibraryEdits::raisePlaylistsRevision()
{
    ++m_playlistsRevision;
    emit playlistsRevisionChanged();
}

} // namespace ostrel
