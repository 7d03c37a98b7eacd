import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A heading over a section: the title in capitals (12-px heavy, tracking 0.8), the optional detail at
// the end, then the trailing items (the children), over a 1-px rule. With `hasAction` the whole
// heading, rule included, is one button with a chevron, and emits activated(); without, clicks do
// nothing. Always reported as a heading.
AbstractButton {
    id: control
    property string title
    property string detail
    property bool hasAction: false
    default property alias trailing: trailingBox.data
    signal activated()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 8 + 1
    hoverEnabled: hasAction
    onClicked: if (hasAction)
        activated()
    focusPolicy: hasAction ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: Accessible.Heading
    Accessible.name: title
    // Qt Quick gives every button the button role whatever is asked; the window's interface of
    // buttons (ControlStateAccessible) reads this and reports a heading.
    readonly property bool isHeading: true

    background: Item {
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 4
        }
    }
    contentItem: Column {
        spacing: 8
        opacity: control.down && control.hasAction ? 0.7 : 1
        Row {
            id: row
            width: control.width
            spacing: 8
            Text {
                id: heading
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, row.width - side.width - 8)
                text: control.title.toUpperCase()
                font.family: OstrelFont.sectionLabel.family
                font.pixelSize: OstrelFont.sectionLabel.pixelSize
                font.weight: OstrelFont.sectionLabel.weight
                font.letterSpacing: 0.8
                color: OstrelColor.ink
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Item {
                width: Math.max(8, row.width - heading.width - side.width - 16)
                height: 1
            }
            Row {
                id: side
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: control.detail !== ""
                    text: control.detail
                    font: OstrelFont.sectionDetail
                    color: OstrelColor.inkSecondary
                    textFormat: Text.PlainText
                }
                OstrelSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: control.hasAction
                    symbol: OstrelControls.forwardChevron(control.LayoutMirroring.enabled)
                    size: OstrelFont.sectionLabel.pixelSize + 2
                    color: OstrelColor.inkSecondary
                }
                Row {
                    id: trailingBox
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                }
            }
        }
        Rectangle {
            width: control.width
            height: 1
            color: OstrelColor.rule
        }
    }
}
