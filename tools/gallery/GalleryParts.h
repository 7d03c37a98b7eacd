#pragma once
// GalleryParts (QML, module Ostrel.Gallery): the stand-in account "ada" of the library parts' gallery
// cases: its library actions over the gallery's one sample library (its server takes every write but an
// add to the second playlist; nothing plays) and a navigator, with the library's first album's tracks,
// its first albums, artists and its playlists in their JSON forms.
#include "OstrelScreens/library/context/LibraryActions.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelUI/table/TrackList.h"

#include <QObject>
#include <QVariantList>

#include <memory>

namespace ostrel::gallery {

class GalleryParts : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::LibraryActions *actions READ actions CONSTANT)
    Q_PROPERTY(ostrel::LibraryNavigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(QVariantList tracks READ tracks CONSTANT)
    // The same tracks as a list, as the pages give them.
    Q_PROPERTY(ostrel::TrackList *trackList READ trackList CONSTANT)
    Q_PROPERTY(QVariantList albums READ albums CONSTANT)
    Q_PROPERTY(QVariantList artists READ artists CONSTANT)
    Q_PROPERTY(QVariantList playlists READ playlists CONSTANT)

public:
    explicit GalleryParts(QObject *parent = nullptr);
    ~GalleryParts() override;

    LibraryActions *actions() { return m_actions.get(); }
    LibraryNavigator *navigator() { return &m_navigator; }
    QVariantList tracks() const;
    TrackList *trackList() { return &m_trackList; }
    QVariantList albums() const;
    QVariantList artists() const;
    QVariantList playlists() const;
    // A sheet model for the tracks with the playlists loaded (owned by owner); withFailedAdd: an add
    // to the first playlist has failed (its notice shows).
    Q_INVOKABLE ostrel::AddToPlaylistModel *loadedSheet(const QVariant &tracks, const QString &title, QObject *owner,
                                                        bool withFailedAdd);

private:
    std::unique_ptr<LibraryActions> m_actions;
    LibraryNavigator m_navigator;
    TrackList m_trackList;
};

} // namespace ostrel::gallery
