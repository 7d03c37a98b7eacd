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

    // An entry of the menu: its symbol and title, and for the switch a check mark at the trailing end
    // while it is on (drawn with the symbol font, like every glyph of the window).
    component Entry: MenuItem {
        id: entry
        property string symbol
        Accessible.name: text
        indicator: null
        contentItem: Item {
            implicitWidth: label.implicitWidth + (entry.checkable ? 8 + 16 : 0)
            implicitHeight: label.implicitHeight
            opacity: entry.enabled ? 1 : 0.45
            Row {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                OstrelSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: entry.symbol
                    size: 16
                    color: entry.palette.windowText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.text
                    textFormat: Text.PlainText
                    font: OstrelFont.body
                    color: entry.palette.windowText
                    Accessible.ignored: true
                }
            }
            OstrelSymbol {
                objectName: "checkmark"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.checkable && entry.checked
                symbol: "checkmark"
                size: 16
                color: entry.palette.windowText
            }
        }
    }

    OstrelMenu {
        id: menu
        objectName: "queueMenu"
        y: root.height
        Entry {
            id: autoplayItem
            objectName: "autoplay"
            text: "Autoplay"
            symbol: "infinity"
            checkable: true
            checked: root.model ? root.model.autoplayOn : false
            onTriggered: root.model.changeAutoplay(checked)
        }
        MenuSeparator {}
        Entry {
            id: saveItem
            objectName: "save"
            text: "Save Queue as Playlist…"
            symbol: "text.badge.plus"
            enabled: root.model ? root.model.canSave : false
            onTriggered: root.saveQueue()
        }
        Entry {
            id: addItem
            objectName: "addToPlaylist"
            text: "Add Queue to Playlist…"
            symbol: "text.line.last.and.arrowtriangle.forward"
            enabled: root.model ? root.model.canSave : false
            onTriggered: root.addQueue()
        }
        Entry {
            id: clearItem
            objectName: "clear"
            text: "Clear Up Next"
            symbol: "xmark"
            enabled: root.model ? root.model.canClear : false
            onTriggered: root.model.clearUpcoming()
        }
    }
}
