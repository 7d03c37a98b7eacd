import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The body of every folder page: the sub-folders as rows, then (only when the folder has tracks) the
// band and the tracks, with the waiting, failure ("Try Again" loads again) and empty ("This folder is
// empty.") states. A folder row opens the sub-folder's page on the navigator (nothing without one).
// The tabs shell lists the tracks as rows; the sidebar and rail shells as a track table. Its height
// is what it shows (the empty and failure states take fillHeight when it is larger).
//   model       the FolderModel shown
//   band        an item drawn above the tracks (none: no band)
//   navigator   opens sub-folders
//   actions     the session's LibraryActions (tracks play and queue through them)
//   fillHeight  the height the empty state centres in
Item {
    id: root
    required property FolderModel model
    property Item band: null
    property LibraryNavigator navigator: null
    property LibraryActions actions: null
    property real fillHeight: 0

    readonly property bool isEmpty: model.hasContents && model.folderCount === 0 && model.trackCount === 0
    readonly property bool hasIndex: model.index !== undefined && model.index !== null
    // The column of the folder rows (one child per folder, in order), for scrolling to one.
    readonly property alias folderColumn: folders

    implicitHeight: !model.hasContents ? Math.max(fillHeight, failure.visible ? failure.implicitHeight : 120)
                  : isEmpty ? Math.max(fillHeight, 120)
                  : body.implicitHeight

    function placeBand() {
        if (band) {
            band.parent = bandSlot;
            band.visible = true;
            band.width = Qt.binding(() => bandSlot.width);
        }
    }
    onBandChanged: placeBand()
    Component.onCompleted: placeBand()

    Waiting {
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.model.hasContents && root.model.state === "loading"
    }
    LoadFailure {
        id: failure
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.model.hasContents && root.model.state !== "loading"
        loadState: root.model.state
        onRetry: root.model.reload()
    }
    PlainLine {
        objectName: "folderEmpty"
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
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
            // 44 from the trailing edge (the left one right to left) beside the letter strip, else 24.
            x: LayoutMirroring.enabled && root.hasIndex ? 44 : 24
            width: parent.width - 24 - (root.hasIndex ? 44 : 24)
            Repeater {
                model: root.model.folders
                delegate: Column {
                    required property string name
                    required property var form
                    width: folders.width
                    OstrelCategoryRow {
                        objectName: "folderRow"
                        width: parent.width
                        title: name
                        onClicked: if (root.navigator) root.navigator.openRoute("folder", form)
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: OstrelColor.rule
                    }
                }
            }
        }

        Item {
            id: bandSlot
            width: parent.width
            height: root.band && root.model.trackCount > 0 ? root.band.implicitHeight : 0
            visible: root.model.trackCount > 0
        }

        Column {
            x: 24
            width: parent.width - 48
            visible: root.model.trackCount > 0 && OstrelEnvironment.shell === OstrelShell.tabs
            Repeater {
                model: OstrelEnvironment.shell === OstrelShell.tabs ? root.model.tracks : null
                delegate: TrackRow {
                    required property int index
                    required property var form
                    width: parent.width
                    track: form
                    lead: TrackLead.Number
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
            tracks: root.model.tracks
            kind: "list"
            defaultColumns: ["number", "title", "artist", "album", "time", "favourite"]
            actions: root.actions
            navigator: root.navigator
            playContextTitle: root.model.title
            showsGoToAlbum: true
            fitsRows: true
        }
    }
}
