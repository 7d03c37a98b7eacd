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
    readonly property LibraryActions actions: session.libraryActions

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
    readonly property var downloadedBytes: actions && actions.revision >= 0 && model.tracks.revision >= 0
                                           ? actions.downloadedBytes(model.tracks)
                                                                            : undefined
    readonly property string statusText: rowsRevision >= 0
        ? LibraryLinks.tracksStatus(model.tracks, downloadedBytes) : ""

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
        Flickable {
            id: sections
            anchors.fill: parent
            visible: root.shownCount > 0 && root.model.state !== "unreachable" && root.model.state !== "failed"
            contentHeight: results.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ResultSections {
                id: results
                width: sections.width
                groups: "all"
                artists: root.model.artists
                albums: root.model.albums
                artistCount: root.rowsRevision >= 0 ? root.model.artists.rowCount() : 0
                albumCount: root.rowsRevision >= 0 ? root.model.albums.rowCount() : 0
                tracks: root.model.tracks
                playlists: []
                actions: root.actions
                navigator: root.session.libraryNavigator
                playingFrom: "Favourites"
                tracksAsTable: true
            }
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
