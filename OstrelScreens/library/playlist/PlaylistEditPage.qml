import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The editor of a playlist, shown by the playlist page in its place while the model is editing: the
// cover head with the name field (submitting it renames; typing only edits the draft), the entries as
// the playlist's track table in edit mode, "Delete playlist" behind its question, and "Done", which
// leaves editing (renaming with the draft). The table makes only the rows it shows, however long the
// playlist; its selected rows can be dragged to a new place or moved by Alt+Up and Alt+Down, and
// removed (each row's remove button, Delete, or "Remove" in a row's menu). Entry changes made while
// others are on their way queue behind them (the model sends them in order), so the table stays open
// to edits while the model takes them; the name field waits while a rename or delete is in flight, the
// delete row while anything is. Beside a fold the head sits in the leading pane (0.4 of the width;
// above an active horizontal fold, half) and the table fills the trailing one; else the head stands
// above the table, which fills the rest of the page. A delete the server took emits dismissed(); a
// refused one keeps the page.
//   model   the PlaylistModel (editing)
Item {
    id: root
    required property PlaylistModel model
    signal dismissed()

    readonly property var fold: OstrelEnvironment.fold
    readonly property bool splits: LibraryLayout.foldSplits(fold)
    // A horizontal hinge in use (axis 1).
    readonly property bool horizontalFold: splits && !!fold && fold.axis === 1 && fold.isActive

    objectName: "playlistEditPage"

    PlaylistDeleteDialog {
        id: deleteDialog
        name: root.model.name
        onConfirmed: root.model.deleteFromServer()
    }

    Component {
        id: head
        Column {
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
                            enabled: root.model.canRename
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

    // The table over the delete row, filling the height it is given.
    Component {
        id: entries
        Item {
            OstrelTrackTable {
                id: table
                objectName: "editTable"
                x: 24
                width: parent.width - 48
                anchors.top: parent.top
                anchors.bottom: deleteRow.top
                anchors.bottomMargin: 16
                tracks: root.model.trackRows
                kind: "playlist"
                defaultColumns: ["title", "artist", "time"]
                accessibleName: "Playlist entries"
                canRemove: root.model.takesEntryChanges
                canReorder: root.model.takesEntryChanges
                editControls: true
                onRemove: offsets => root.model.removeRows(offsets)
                onMove: (offsets, destination) => root.model.moveRows(offsets, destination)
            }
            OstrelDestructiveRow {
                id: deleteRow
                objectName: "deletePlaylistRow"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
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
                y: 16
                width: parent.width
                height: parent.height - y
                active: root.splits
                sourceComponent: entries
            }
        }
    }

    // The head above the entries; the table keeps at least a few rows' height, the page scrolling
    // when the window is shorter than that.
    Flickable {
        id: stacked
        anchors.fill: parent
        visible: !root.splits
        contentHeight: Math.max(height, stackedHead.height + 240)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {}
        Loader {
            id: stackedHead
            width: parent.width
            active: !root.splits
            sourceComponent: head
        }
        Loader {
            y: stackedHead.height
            width: parent.width
            height: stacked.contentHeight - y
            active: !root.splits
            sourceComponent: entries
        }
    }
}
