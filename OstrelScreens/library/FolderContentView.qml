import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The body of every folder page: the sub-folders as rows, then (only when the folder has tracks) the
// band and the tracks, with the waiting, failure ("Try Again" loads again) and empty ("This folder is
// empty.") states. A folder row opens the sub-folder's page on the navigator (nothing without one).
// The tabs shell lists the tracks as rows; the sidebar and rail shells as a track table.
//   model       the FolderModel shown
//   band        a Component drawn above the tracks (none: no band)
//   navigator   opens sub-folders
//   session     the session (opens the sub-folder at a row)
//   actions     the session's LibraryActions (tracks play and queue through them)
Item {
    id: root
    required property FolderModel model
    property Component band: null
    property LibraryNavigator navigator: null
    property SessionModel session: null
    property LibraryActions actions: null

    readonly property bool isEmpty: model.hasContents && model.folderCount === 0 && model.trackCount === 0
    // Where the rows of the sub-folders start, for scrolling to one.
    readonly property alias folderColumn: folders

    implicitHeight: model.hasContents && !isEmpty ? body.implicitHeight : 200

    function openFolder(row) {
        if (root.navigator && root.session)
            root.session.openFolder(root.navigator, root.model, row);
    }

    Waiting {
        anchors.fill: parent
        visible: !root.model.hasContents && root.model.state === "loading"
    }
    LoadFailure {
        anchors.fill: parent
        visible: !root.model.hasContents && root.model.state !== "loading"
        state: root.model.state
        onRetry: root.model.reload()
    }
    PlainLine {
        objectName: "folderEmpty"
        anchors.fill: parent
        visible: root.isEmpty
        text: "This folder is empty."
    }

    Column {
        id: body
        width: parent.width
        visible: root.model.hasContents && !root.isEmpty
        topPadding: 16
        bottomPadding: 16

        Column {
            id: folders
            x: 24
            width: parent.width - 24 - (root.model.index !== undefined && root.model.index !== null ? 44 : 24)
            Repeater {
                model: root.model.folders
                delegate: Column {
                    required property int index
                    required property string name
                    width: folders.width
                    OstrelCategoryRow {
                        objectName: "folderRow"
                        width: parent.width
                        title: name
                        onClicked: root.openFolder(index)
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: OstrelColor.rule
                    }
                }
            }
        }

        Loader {
            width: parent.width
            active: root.model.trackCount > 0 && root.band !== null
            sourceComponent: root.band
        }

        Column {
            x: 24
            width: parent.width - 48
            visible: root.model.trackCount > 0 && OstrelEnvironment.shell === OstrelShell.tabs
            Repeater {
                model: OstrelEnvironment.shell === OstrelShell.tabs ? root.model.trackValues : []
                delegate: TrackRow {
                    required property int index
                    required property var modelData
                    width: parent.width
                    track: modelData
                    lead: "number"
                    showsDuration: true
                    showsGoToAlbum: true
                    titleLineLimit: 2
                    pointerRow: false
                    actions: root.actions
                    navigator: root.navigator
                    onPlay: root.model.playFrom(index)
                }
            }
        }

        ContextTrackTable {
            x: 24
            width: parent.width - 48
            visible: root.model.trackCount > 0 && OstrelEnvironment.shell !== OstrelShell.tabs
            tracks: root.model.trackValues
            kind: "list"
            defaultColumns: ["number", "title", "artist", "album", "time", "favourite"]
            actions: root.actions
            navigator: root.navigator
            playTitle: root.model.title
            showsGoToAlbum: true
            fitsRows: true
        }
    }
}
