#pragma once
// LibraryEditsModel: the session's library edits as the command layer and the play-on host use them:
// the favourite mark of an item, changed at once and then confirmed by the server, and the revision of
// the playlist list, raised whenever playlists are created, renamed or deleted.
//
// setFavourite marks the item at once, asks the server, and answers none on success or the server's
// error; on failure (unless a newer change of the same item superseded it) it has put the old mark
// back and told the session's server-error handler. isFavourite answers the pending mark of the item,
// or the fallback when there is none. Main thread.
//
// The library screens implement it with their edit model; ServerLibraryEdits is the plain
// implementation over the server that the application uses until then.
// Qt's headers first: moc reads the standard library's C++20 headers only after them.
#include <QObject>

#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/ServerError.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>

namespace ostrel {

class LibraryEditsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~LibraryEditsModel() override = default;

    virtual bool isFavourite(const ItemID &item, bool fallback) const = 0;
    virtual QCoro::Task<std::optional<ServerError>> setFavourite(ItemID item, bool on) = 0;
    virtual int64_t playlistsRevision() const = 0;

signals:
    // A favourite mark changed (set, confirmed or put back).
    void marksChanged();
    void playlistsRevisionChanged();
};

} // namespace ostrel
