import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A settings row that opens something: the optional value and a chevron at its end, a rule under it,
// the whole row clickable. The current one (`isSelected`) sits on a rounded fill reaching 8 beyond the
// row on both sides. Emits clicked().
AbstractButton {
    id: control
    property string title
    property string detail
    property string value
    property bool isSelected: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    focusPolicy: Qt.StrongFocus
    Accessible.name: title
    Accessible.description: value

    background: Rectangle {
        x: -8
        width: control.width + 16
        height: control.height
        radius: 8
        color: control.isSelected ? OstrelColor.fill : control.hovered ? OstrelColor.tableHover : "transparent"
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

        Text {
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            visible: control.value !== ""
            text: control.value
            font: OstrelFont.note
            color: OstrelColor.inkSecondary
            textFormat: Text.PlainText
        }
        OstrelSymbol {
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            // Points to the trailing edge: left in a mirrored layout.
            symbol: LayoutMirroring.enabled ? "chevron.left" : "chevron.right"
            size: OstrelFont.rowDetailStrong.pixelSize + 2
            color: OstrelColor.inkSecondary
        }
    }
}
