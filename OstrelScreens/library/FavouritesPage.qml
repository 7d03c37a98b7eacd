import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The Favourites category: the favourite artists, albums and tracks in result sections, the status
// line of the favourite tracks under them (outside the tabs shell). "No favourites yet." when the
// server holds none. Loads the favourites each time it is shown; the lists shown stay meanwhile.
Item {
    id: root
    required property FavouritesModel model
    required property SessionModel session

    readonly property bool tabsShell: OstrelEnvironment.shell === OstrelShell.tabs
    property int rowsRevision: 0

    objectName: "favouritesPage"
    Component.onCompleted: model.reload()
    onVisibleChanged: if (visible) model.reload()
    Connections {
        target: root.model.tracks
        function onModelReset() { ++root.rowsRevision; }
    }
    Connections {
        target: root.model.artists
        function onModelReset() { ++root.rowsRevision; }
    }
    Connections {
        target: root.model.albums
        function onModelReset() { ++root.rowsRevision; }
    }
    readonly property int shownCount: rowsRevision >= 0
        ? model.artists.rowCount() + model.albums.rowCount() + model.tracks.rowCount() : 0
    readonly property string statusText: rowsRevision >= 0 ? LibraryLinks.tracksStatus(model.tracks) : ""

    Item {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: status.top }
        Column {
            width: parent.width
            visible: !sections.visible
            LoadFailure {
                width: parent.width
                visible: root.model.state === "unreachable" || root.model.state === "failed"
                loadState: root.model.state
                onRetry: root.model.reload()
            }
            Waiting {
                width: parent.width
                visible: root.model.state === "loading" && root.shownCount === 0
            }
            PlainLine {
                width: parent.width
                visible: root.model.state === "ready" && root.shownCount === 0
                text: "No favourites yet."
                isNotice: false
            }
        }
        ResultSections {
            id: sections
            anchors.fill: parent
            visible: root.shownCount > 0 && root.model.state !== "unreachable" && root.model.state !== "failed"
            actions: root.session.libraryActions
            navigator: root.session.libraryNavigator
            artists: root.model.artists
            albums: root.model.albums
            tracks: root.model.tracks
            playingFrom: "Favourites"
            tracksAsTable: true
        }
    }
    OstrelStatusLine {
        id: status
        objectName: "statusLine"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: !root.tabsShell && root.statusText !== ""
        height: visible ? implicitHeight : 0
        text: root.statusText
    }
}
