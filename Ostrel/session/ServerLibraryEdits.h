#pragma once
// ServerLibraryEdits: the session's library edits straight over the server, for as long as no
// library screen keeps its own edit model.
//
// setFavourite marks the item at once (marksChanged), then asks the server. On success the mark
// stays. On failure it tells the server-error handler (so unauthorized signs the user out) and,
// unless a newer change of the same item has been made meanwhile, puts back the mark the item had
// before this change; the newer change decides the mark then. Either way the error is returned.
//
// raisePlaylistsRevision() is called by whoever creates, renames or deletes playlists; the
// playlists revision only ever grows.
//
// Main thread. A change still waiting for the server when the object goes away ends with its
// answer returned and nothing else touched.
// Qt's headers first: moc reads the standard library's C++20 headers only after them.
#include <QObject>

#include "Ostrel/session/LibraryEditsModel.h"
#include "OstrelServer/LibraryEdits.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace ostrel {

class ServerLibraryEdits final : public LibraryEditsModel {
    Q_OBJECT

public:
    ServerLibraryEdits(std::shared_ptr<LibraryEdits> server, std::function<void(ServerError)> onServerError,
                       QObject *parent = nullptr);
    ~ServerLibraryEdits() override;

    bool isFavourite(const ItemID &item, bool fallback) const override;
    QCoro::Task<std::optional<ServerError>> setFavourite(ItemID item, bool on) override;
    int64_t playlistsRevision() const override { return m_playlistsRevision; }

    void raisePlaylistsRevision();

private:
    struct Mark {
        bool on = false;
        int64_t change = 0; // the change that set it
    };

    std::shared_ptr<LibraryEdits> m_server;
    std::function<void(ServerError)> m_onServerError;
    // The marks set here, by item; an item without one shows what the caller knows.
    std::unordered_map<ItemID, Mark> m_marks;
    int64_t m_changes = 0;
    int64_t m_playlistsRevision = 0;
};

} // namespace ostrel
