#pragma once
// LibraryEdits: the edit state of one signed-in account, shared by every library page, the D-Bus
// commands, the play-on host and Now Playing (one object per account, made by the LibraryContext, so a
// favourite set in a page and one set by `ostrel-ctl favourite` are one mark).
//
// Favourites are optimistic: setFavourite writes the item's mark at once, then asks the server.
//   - success: favouritesRevision + 1; the mark stays;
//   - failure while this change is still the item's latest (its token): the mark the item had before
//     is put back (an item that had none loses its mark again); then, unless the caller's token was
//     cancelled, the server-error handler hears of it (unauthorized signs the user out) and `notice`
//     becomes the failure text ("Can't reach your Jellyfin server." for unreachable, else "Something
//     went wrong. Try again."); the error is returned;
//   - failure after a newer change of the same item started: nothing changes, nothing is reported,
//     nothing is returned: the newer change decides the mark.
// Marks and tokens live until sign-out; tokens only grow.
//
// Revisions (they only grow, one step at a time): playlistsRevision (the set of playlists or their
// names changed: every playlist list reloads), favouritesRevision (a favourite change succeeded: the
// library counts reload), entriesRevisions (per playlist: its entries changed elsewhere).
//
// Observation: every setter that stores an equal value notifies nobody; entriesChanged always
// notifies. `revision` grows with every notified change of any of the above, for QML bindings that
// read derived values (favourite(id, fallback), entriesRevisionOf(id)).
//
// Lifecycle: made by the LibraryContext for the life of the session. A change still waiting for the
// server when the object goes away ends with its error returned and nothing else touched. Main thread.
// Qt's headers first: moc reads the standard library's C++20 headers only after them.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#endif

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel {

class LibraryWrites;

class LibraryEdits : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library context makes the account's edits.")
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(qint64 playlistsRevision READ playlistsRevision NOTIFY playlistsRevisionChanged)
    Q_PROPERTY(qint64 favouritesRevision READ favouritesRevision NOTIFY favouritesRevisionChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    using ServerErrorHandler = std::function<void(const ServerError &)>;
    using Marks = std::unordered_map<ItemID, bool>;
    using Counters = std::unordered_map<ItemID, int64_t>;

    LibraryEdits(std::shared_ptr<LibraryWrites> server, ServerErrorHandler onServerError, QObject *parent = nullptr);
    ~LibraryEdits() override;

    // --- observed state ---
    const Marks &marks() const { return m_marks; }
    void setMarks(Marks marks);
    const std::optional<std::string> &notice() const { return m_notice; }
    void setNotice(std::optional<std::string> notice);
    int64_t playlistsRevision() const { return m_playlistsRevision; }
    void setPlaylistsRevision(int64_t revision);
    int64_t favouritesRevision() const { return m_favouritesRevision; }
    const Counters &entriesRevisions() const { return m_entriesRevisions; }
    // The playlist's entries revision; 0 when never raised.
    int64_t entriesRevision(const ItemID &playlist) const;
    // Per item, the number of the latest favourite change started.
    const Counters &tokens() const { return m_tokens; }
    int64_t revision() const { return m_revision; }

    // --- operations ---
    // The item's mark when it has one, else the item's own flag.
    bool isFavourite(const ItemID &item, bool fallback) const;
    // Sets the opposite of isFavourite(item, fallback); the result is dropped.
    QCoro::Task<void> toggleFavourite(ItemID item, bool fallback, CancelToken token = {});
    // See the header comment. A cancelled request (CancellationError) puts the mark back as a failure
    // of the latest change does, reports nothing and rethrows.
    QCoro::Task<std::optional<ServerError>> setFavourite(ItemID item, bool on, CancelToken token = {});
    // Raises the playlist's entries revision (a playlist never seen before gets 1).
    void entriesChanged(const ItemID &playlist);
    void raisePlaylistsRevision() { setPlaylistsRevision(m_playlistsRevision + 1); }
    Q_INVOKABLE void clearNotice() { setNotice(std::nullopt); }

    // --- for QML (item ids as their raw server text); bindings read `revision` ---
    QString noticeText() const;
    Q_INVOKABLE bool favourite(const QString &itemID, bool fallback) const;
    // Starts toggleFavourite; the task belongs to the edits and ends with them.
    Q_INVOKABLE void toggle(const QString &itemID, bool fallback);
    Q_INVOKABLE qint64 entriesRevisionOf(const QString &playlistID) const;

    // The failure text of a server error, as every edit and page shows it.
    static std::string failureText(const ServerError &error);

signals:
    void marksChanged();
    void noticeChanged();
    void playlistsRevisionChanged();
    void favouritesRevisionChanged();
    void entriesRevisionsChanged();
    void revisionChanged();

private:
    void changed(void (LibraryEdits::*signal)());

    std::shared_ptr<LibraryWrites> m_server;
    ServerErrorHandler m_onServerError;
    Marks m_marks;
    std::optional<std::string> m_notice;
    int64_t m_playlistsRevision = 0;
    int64_t m_favouritesRevision = 0;
    Counters m_entriesRevisions;
    Counters m_tokens;
    int64_t m_revision = 0;
    TaskScope m_tasks; // last: the toggles started from QML end before the state they touch
};

} // namespace ostrel
