import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The context menu of a shown collection: its kind's one menu (AlbumMenuItems, ArtistMenuItems,
// PlaylistMenuItems), the same as on the collection's own page. Place it in the item it belongs to; a
// right click there opens it, popupAt(x, y) opens it at a point of the area (the Menu key's way). The
// menu is made for the kind of `reference` (the collection's JSON form, {"album": {"_0": …}}) and
// offers its entries only when the session's queue actions are given too; a reference of another kind,
// or none, makes no menu. It presents the add-to-playlist sheet for an album's "Add to playlist…" (the
// sheet's maker is the queue actions' `library`); `navigator` opens a playlist's page for its editing
// entries.
MouseArea {
    id: area
    property var queueActions: null
    property string reference: ""
    property LibraryNavigator navigator: null
    // The pending add-to-playlist request ({id, tracks, title}); null when none.
    property var addRequest: null

    readonly property var collection: {
        if (reference === "")
            return null;
        try {
            const parsed = JSON.parse(reference);
            const kind = parsed && typeof parsed === "object" ? Object.keys(parsed)[0] : undefined;
            const value = kind !== undefined && parsed[kind] ? parsed[kind]._0 : undefined;
            return value !== undefined ? {kind: kind, value: value} : null;
        } catch (error) {
            return null;
        }
    }
    readonly property string kind: collection ? collection.kind : ""
    readonly property bool offered: queueActions !== null && menu !== null && menu.count > 0
    // The kind's menu, made when the kind is known (its entries belong to it, it belongs to this area).
    property Menu menu: null

    function popupAt(x, y) {
        if (area.menu)
            area.menu.popup(area, x, y);
    }

    function makeMenu() {
        const made = area.kind === "album" ? albumMenu
                   : area.kind === "artist" ? artistMenu
                   : area.kind === "playlist" ? playlistMenu : null;
        if (area.menu && area.menu.kind === area.kind)
            return;
        if (area.menu) {
            area.menu.close();
            area.menu.destroy();
            area.menu = null;
        }
        if (made)
            area.menu = made.createObject(area, {objectName: "menu"});
    }
    onKindChanged: makeMenu()
    Component.onCompleted: makeMenu()

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    // The pointer's way in only: the item it covers is the control a screen reader meets, and the Menu
    // key there opens the same menu (popupAt).
    Accessible.ignored: true
    onClicked: mouse => area.popupAt(mouse.x, mouse.y)

    Component {
        id: albumMenu
        AlbumMenuItems {
            readonly property string kind: "album"
            album: area.kind === "album" ? area.collection.value : null
            queueActions: area.queueActions
            onAddToPlaylistRequested: (tracks, title) => area.addRequest = presenter.makeRequest(tracks, title)
        }
    }
    Component {
        id: artistMenu
        ArtistMenuItems {
            readonly property string kind: "artist"
            artist: area.kind === "artist" ? area.collection.value : null
            queueActions: area.queueActions
        }
    }
    Component {
        id: playlistMenu
        PlaylistMenuItems {
            readonly property string kind: "playlist"
            playlist: area.kind === "playlist" ? area.collection.value : null
            queueActions: area.queueActions
            navigator: area.navigator
        }
    }
    AddToPlaylistPresenter {
        id: presenter
        request: area.addRequest
        actions: area.queueActions ? area.queueActions.library ?? null : null
        onClosed: area.addRequest = null
    }
}
