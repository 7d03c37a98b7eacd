import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The filter menu of list pages: a glyph button that opens "Filter" and the "Downloaded only" switch.
// On, the glyph is filled and pale green. Read as "Filter" with the value "Downloaded only" or "All".
// Emits filterToggled(isOn).
ToolButton {
    id: control
    property bool isOn: false
    signal filterToggled(bool isOn)

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Filter")
    Accessible.description: isOn ? qsTr("Downloaded only") : qsTr("All")
    onClicked: menu.open()

    contentItem: OstrelSymbol {
        objectName: "glyph"
        symbol: control.isOn ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease"
        size: 18
        color: control.isOn ? OstrelColor.accentInk : OstrelColor.ink
        opacity: control.down ? 0.7 : control.enabled ? 1 : 0.45
    }
    background: Rectangle {
        radius: width / 2
        color: control.hovered ? OstrelColor.tableHover : "transparent"
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.width / 2
        }
    }

    OstrelMenu {
        id: menu
        objectName: "menu"
        y: control.height
        MenuItem {
            enabled: false
            text: qsTr("Filter")
        }
        MenuItem {
            objectName: "downloadedOnly"
            text: qsTr("Downloaded only")
            checkable: true
            checked: control.isOn
            onTriggered: control.filterToggled(checked)
        }
    }
}
