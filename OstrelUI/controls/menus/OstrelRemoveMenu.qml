import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The context menu with one "Remove" item (the "trash" glyph), disabled unless `canRemove`. Place it
// in the item it belongs to; a right click there opens it. Emits removeChosen().
MouseArea {
    id: area
    property bool canRemove: true
    signal removeChosen()

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: mouse => menu.popup(area, mouse.x, mouse.y)

    OstrelMenu {
        id: menu
        objectName: "menu"
        MenuItem {
            objectName: "remove"
            text: qsTr("Remove")
            enabled: area.canRemove
            onTriggered: area.removeChosen()
            contentItem: Row {
                spacing: 8
                opacity: parent.enabled ? 1 : 0.45
                OstrelSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "trash"
                    size: 16
                    color: OstrelColor.destructive
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Remove")
                    font: OstrelFont.body
                    color: OstrelColor.destructive
                }
            }
        }
    }
}
