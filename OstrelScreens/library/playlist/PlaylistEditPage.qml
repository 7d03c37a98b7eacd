import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The editor of a playlist, shown by the playlist page in its place while the model is editing: the
// cover head with the name field (submitting it renames; typing only edits the draft), the entries as
// the playlist's track table in edit mode, whose selected rows can be dragged to a new place, moved by
// Alt+Up and Alt+Down, or removed (Delete, the row's remove button, or "Remove from playlist" in its
// menu), "Delete playlist" behind its question after the last row, and "Done", which leaves editing
// (renaming with the draft once the entry changes on their way have landed). The table shows only the
// rows in view, however long the playlist; each change moves or removes the rows it touches, and a
// change made while others are on their way waits in line behind them. The name field and the delete
// row are disabled while a change is in flight. Beside a fold the head sits in the leading pane (0.4
// of the width; above an active horizontal fold, half), else it is the list's first row. A delete the
// server took emits dismissed(); a refused one keeps the page.
//   model   the PlaylistModel (editing)
Item {
    id: root
    required property PlaylistModel model
    signal dismissed()

    readonly property var fold: OstrelEnvironment.fold
    readonly property bool splits: LibraryLayout.foldSplits(fold)
    readonly property bool horizontalFold: splits && fold && fold.axis === OstrelFold.horizontal && fold.isActive

    objectName: "playlistEditPage"

    PlaylistDeleteDialog {
        id: deleteDialog
        name: root.model.name
        onConfirmed: root.model.deleteFromServer()
    }

    Component {
        id: head
        Column {
            // The page's own colours: the table around it is drawn dark.
            OstrelEnvironment.scheme: root.OstrelEnvironment.scheme
            topPadding: 16
            bottomPadding: 16
            CoverHead {
                width: parent.width
                artwork: root.model.artwork
                title: root.model.name
                stackedSide: root.horizontalFold ? LibraryLayout.stackedCoverSide(root.fold) : undefined
                info: Component {
                    // The name field reads as a field, not a button: at most 360 wide, a sunken fill
                    // with a clear edge, and a pencil at its trailing end.
                    Item {
                        property int alignment: Qt.AlignHCenter
                        implicitWidth: 360
                        implicitHeight: nameField.implicitHeight
                        OstrelTextField {
                            id: nameField
                            objectName: "playlistNameField"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(parent.width, 360)
                            leftPadding: 40
                            rightPadding: 40
                            text: root.model.draftName
                            placeholderText: "Playlist name"
                            placeholderTextColor: OstrelColor.inkSecondary
                            horizontalAlignment: TextInput.AlignHCenter
                            enabled: !root.model.isChanging
                            onTextEdited: root.model.draftName = text
                            onAccepted: root.model.applyName()
                            Accessible.role: Accessible.EditableText
                            Accessible.name: "Playlist name"
                            background: Rectangle {
                                radius: 8
                                color: Qt.rgba(0, 0, 0, 0.32)
                                border.width: 1
                                border.color: nameField.activeFocus ? OstrelColor.accentInk
                                                                    : Qt.rgba(nameField.color.r, nameField.color.g,
                                                                              nameField.color.b, 0.35)
                                OstrelFocusRing {
                                    shown: nameField.activeFocus
                                    cornerRadius: 8
                                }
                            }
                            OstrelSymbol {
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "pencil"
                                size: 16
                                color: OstrelColor.inkSecondary
                            }
                        }
                    }
                }
            }
        }
    }

    // The entries: the track table in edit mode, with the head (when it carries it) as its first row
    // and the delete row after its last.
    Component {
        id: entries
        OstrelTrackTable {
            property bool carriesHead: false
            objectName: "editTable"
            tracks: root.model.trackRows
            kind: "playlist"
            defaultColumns: ["title", "artist", "time"]
            canRemove: root.model.canChangeEntries
            canReorder: root.model.canChangeEntries
            editControls: true
            listHeader: carriesHead ? head : null
            listFooter: deleteRow
            onRemove: offsets => root.model.removeRows(offsets)
            onMove: (offsets, destination) => root.model.moveRows(offsets, destination)
        }
    }
    Component {
        id: deleteRow
        Column {
            OstrelEnvironment.scheme: root.OstrelEnvironment.scheme
            width: parent ? parent.width : 0
            topPadding: 16
            bottomPadding: 64
            OstrelDestructiveRow {
                objectName: "deletePlaylistRow"
                width: parent.width
                title: "Delete playlist"
                enabled: !root.model.isChanging
                onClicked: deleteDialog.open()
            }
        }
    }

    OstrelGlassButton {
        id: done
        objectName: "doneEditing"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        z: 2
        text: "Done"
        onClicked: root.model.stopEditing()
    }

    // Beside a fold: the head on its own, the entries beside it.
    OstrelTwoPane {
        anchors.fill: parent
        visible: root.splits
        split: root.horizontalFold ? {kind: "half"} : {kind: "ratio", value: 0.4}
        leading: Flickable {
            contentHeight: leadingHead.height
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            Loader {
                id: leadingHead
                width: parent.width
                active: root.splits
                sourceComponent: head
            }
        }
        trailing: Item {
            Loader {
                x: 24
                y: 16
                width: parent.width - 48
                height: parent.height - 16
                active: root.splits
                sourceComponent: entries
            }
        }
    }

    // One list with the head as its first row.
    Loader {
        x: 24
        width: parent.width - 48
        height: parent.height
        visible: !root.splits
        active: !root.splits
        sourceComponent: entries
        onLoaded: item.carriesHead = true
    }
}
