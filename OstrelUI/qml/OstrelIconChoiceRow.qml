import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// One icon of a choice of icons: the module's image `imageName` (56 by 56, corners of 13), the title,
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
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 56
                height: 56
                radius: 13
                color: OstrelColor.fill
                clip: true
                Image {
                    anchors.fill: parent
                    source: control.imageName === "" ? "" : "qrc:/Ostrel/UI/images/" + control.imageName + ".png"
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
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
