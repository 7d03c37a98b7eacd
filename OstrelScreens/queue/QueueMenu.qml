import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// "Queue actions": the vertical ellipsis at the end of the "Up next" heading, opening the menu of the
// whole queue: the "Autoplay" switch, "Save Queue as Playlist…" and "Add Queue to Playlist…" (while
// something plays) and "Clear Up Next" (while something is up next).
AbstractButton {
    id: root
    property QueueListModel model: null
    signal saveQueue()
    signal addQueue()

    readonly property alias menu: menu
    readonly property alias autoplayItem: autoplayItem
    readonly property alias saveItem: saveItem
    readonly property alias addItem: addItem
    readonly property alias clearItem: clearItem

    // 44 wide; only 20 high, so that the heading row keeps its height.
    implicitWidth: 44
    implicitHeight: 20
    Accessible.role: Accessible.Button
    Accessible.name: "Queue actions"
    Accessible.onPressAction: menu.open()
    onClicked: menu.open()

    contentItem: Item {
        OstrelVerticalEllipsis {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            color: OstrelColor.inkSecondary
        }
    }
    background: null

    OstrelMenu {
        id: menu
        objectName: "queueMenu"
        y: root.height
        MenuItem {
            id: autoplayItem
            objectName: "autoplay"
            text: "Autoplay"
            checkable: true
            checked: root.model ? root.model.autoplayOn : false
            onTriggered: root.model.changeAutoplay(checked)
            Accessible.name: text
        }
        MenuSeparator {}
        MenuItem {
            id: saveItem
            objectName: "save"
            text: "Save Queue as Playlist…"
            enabled: root.model ? root.model.canSave : false
            onTriggered: root.saveQueue()
            Accessible.name: text
        }
        MenuItem {
            id: addItem
            objectName: "addToPlaylist"
            text: "Add Queue to Playlist…"
            enabled: root.model ? root.model.canSave : false
            onTriggered: root.addQueue()
            Accessible.name: text
        }
        MenuItem {
            id: clearItem
            objectName: "clear"
            text: "Clear Up Next"
            enabled: root.model ? root.model.canClear : false
            onTriggered: root.model.clearUpcoming()
            Accessible.name: text
        }
    }
}
