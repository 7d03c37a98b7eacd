import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// One option of a single choice: a settings row with a rule, a green check mark at its end when
// chosen, the whole row clickable; the chosen row is reported as selected to assistive technology.
// Emits clicked().
AbstractButton {
    id: control
    property string title
    property string detail
    property bool isChosen: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    focusPolicy: Qt.StrongFocus
    checkable: false
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: isChosen
    Accessible.selected: isChosen

    background: Rectangle {
        x: -8
        width: control.width + 16
        height: control.height
        radius: 8
        color: control.hovered ? OstrelColor.tableHover : "transparent"
        opacity: control.down ? 0.7 : 1
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 8
        }
    }
    contentItem: OstrelSettingsRow {
        id: row
        title: control.title
        detail: control.detail
        showsRule: true
        opacity: control.enabled ? 1 : 0.45

        OstrelSymbol {
            objectName: "checkmark"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            visible: control.isChosen
            symbol: "checkmark"
            size: OstrelFont.rowDetailStrong.pixelSize + 4
            color: OstrelColor.accentInk
        }
    }
}
