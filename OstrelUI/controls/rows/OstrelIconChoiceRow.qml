import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// One icon of a choice of icons: the preview `imageName` (56 by 56, corners of 13; see IconPreview), the title,
// and a green check mark when chosen; always a rule under it; the whole row clickable and reported as
// selected when chosen. Emits clicked().
AbstractButton {
    id: control
    property string title
    property string imageName
    property bool isChosen: false

    implicitHeight: Math.max(44, 56 + 16) + 1
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: isChosen
    Accessible.selected: isChosen

    background: Item {
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 8
        }
    }
    contentItem: Column {
        opacity: control.down ? 0.7 : control.enabled ? 1 : 0.45
        Row {
            width: control.width
            height: 72
            spacing: 16
            // The choice's preview, drawn (IconPreview); a plain fill for a name it does not know.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                height: 56
                radius: 13
                color: preview.known ? "transparent" : OstrelColor.fill
                IconPreview {
                    id: preview
                    objectName: "preview"
                    anchors.fill: parent
                    imageName: control.imageName
                    cornerRadius: 13
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56 - 16 - 16 - check.width - 8
                text: control.title
                font: OstrelFont.downloadsBody
                color: OstrelColor.ink
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            OstrelSymbol {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                opacity: control.isChosen ? 1 : 0
                symbol: "checkmark"
                size: OstrelFont.rowDetailStrong.pixelSize + 4
                color: OstrelColor.accentInk
            }
        }
        Rectangle {
            width: control.width
            height: 1
            color: OstrelColor.rule
        }
    }
}
