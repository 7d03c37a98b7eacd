import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// A track's "…" menu button: pops up TrackMenuItems for the track and presents the add-to-playlist
// sheet when "Add to playlist…" is chosen (each TrackMenu has its own pending request). Read as
// "More for" the track's title ("More" without a track), so that a list of rows tells its buttons apart.
//
//     TrackMenu {
//         track: modelData; actions: session.libraryActions; navigator: tabNavigator
//         goToAction: null                   // function(kind, item): replaces the navigator's open
//         showsGoToAlbum: true
//         removeAction: null                 // a function: brings in "Remove from Queue"
//         side: 28                           // the label's square; the whole square takes clicks
//         label: Component { … }             // default: the "ellipsis" glyph in secondary ink
//     }
AbstractButton {
    id: root
    property var track: null
    property LibraryActions actions: null
    property LibraryNavigator navigator: null
    property var goToAction: null
    property bool showsGoToAlbum: false
    property var removeAction: null
    property real side: 28
    property Component label: null
    // The pending add-to-playlist request ({id, tracks, title}); null when none.
    property var addRequest: null
    readonly property alias menu: menu

    function openMenu() {
        menu.popup(root, 0, root.height);
    }

    objectName: "trackMenu"
    implicitWidth: side
    implicitHeight: side
    focusPolicy: Qt.StrongFocus
    onClicked: openMenu()
    Accessible.role: Accessible.Button
    Accessible.name: root.track && root.track.title ? "More for " + root.track.title : "More"
    Accessible.onPressAction: root.openMenu()

    contentItem: Loader {
        sourceComponent: root.label ?? ellipsis
    }
    background: Item {
        OstrelFocusRing {
            shown: root.visualFocus
            cornerRadius: 6
        }
    }
    Component {
        id: ellipsis
        Item {
            OstrelSymbol {
                anchors.centerIn: parent
                symbol: "ellipsis"
                size: OstrelFont.body.pixelSize
                color: OstrelColor.inkSecondary
            }
        }
    }

    TrackMenuItems {
        id: menu
        objectName: "trackMenuItems"
        track: root.track
        actions: root.actions
        navigator: root.navigator
        goToAction: root.goToAction
        showsGoToAlbum: root.showsGoToAlbum
        removeAction: root.removeAction
        onAddToPlaylistRequested: (tracks, title) => root.addRequest = presenter.makeRequest(tracks, title)
    }
    AddToPlaylistPresenter {
        id: presenter
        request: root.addRequest
        actions: root.actions
        onClosed: root.addRequest = null
    }
}
