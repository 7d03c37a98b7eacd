import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// One tile of a shelf (ArtistsShelf, AlbumsShelf, PlaylistsShelf make them): the picture, side ×
// side (a round photo for an artist, else a cover), the title (an artist's in at most two centred
// lines, else one) and the optional detail in one secondary line, all `side` wide. A click opens
// `routeKind` for the item on the navigator; a right click, the Menu key and Shift+F10 offer the item's
// menu (the collection `queueKind`'s one menu).
//
//     ShelfTile { form: album; side: 92; routeKind: "album"; queueKind: "album"; title: album.title
//                 detail: album.artist ?? ""; artwork: album.artwork; actions; navigator }
AbstractButton {
    id: root
    property var form: null
    property real side: 92
    property bool isArtist: false
    property string routeKind
    property string queueKind
    property string title
    property string detail
    property var artwork: null
    property LibraryActions actions: null
    property LibraryNavigator navigator: null

    objectName: "tile"
    width: side
    implicitHeight: column.implicitHeight
    focusPolicy: Qt.StrongFocus
    onClicked: if (navigator && form) navigator.openRoute(routeKind, form)
    Accessible.role: Accessible.Button
    Accessible.name: detail !== "" ? title + ", " + detail : title
    Accessible.onPressAction: root.clicked()

    contentItem: Column {
        id: column
        width: root.side
        spacing: root.isArtist ? 8 : 2
        OstrelArtistPhoto {
            visible: root.isArtist
            width: root.side
            height: root.isArtist ? root.side : 0
            artwork: LibraryLayout.coverArtwork(root.artwork)
            name: root.title
        }
        OstrelCover {
            visible: !root.isArtist
            width: root.side
            height: root.isArtist ? 0 : root.side
            artwork: LibraryLayout.coverArtwork(root.artwork)
            title: root.title
        }
        Text {
            objectName: "tileTitle"
            width: root.side
            text: root.title
            textFormat: Text.PlainText
            font: OstrelFont.captionStrong
            color: OstrelColor.ink
            wrapMode: root.isArtist ? Text.Wrap : Text.NoWrap
            maximumLineCount: root.isArtist ? 2 : 1
            elide: Text.ElideRight
            horizontalAlignment: root.isArtist ? Text.AlignHCenter : Text.AlignLeft
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "tileDetail"
            width: root.side
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            font: OstrelFont.caption
            color: OstrelColor.inkSecondary
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: root.isArtist ? Text.AlignHCenter : Text.AlignLeft
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    background: Item {
        OstrelFocusRing {
            shown: root.visualFocus
            cornerRadius: 8
        }
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            event.accepted = itemMenu.menu !== null;
            itemMenu.popupAt(root.width / 2, root.side / 2);
        }
    }
    QueueContextMenu {
        id: itemMenu
        queueActions: root.actions ? root.actions.queue : null
        navigator: root.navigator
        reference: {
            if (!root.form || root.queueKind === "")
                return "";
            const ref = {};
            ref[root.queueKind] = {_0: root.form};
            return JSON.stringify(ref);
        }
    }
}
