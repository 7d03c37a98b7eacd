import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.UI

// A line of text with a copy button at its end. The button shows the "doc.on.doc" glyph until
// `isCopied`, then its title alone; the caller changes `buttonTitle` and `isCopied` after copying
// (the row keeps no timer). Emits copyClicked().
RowLayout {
    id: root
    property string line
    property string buttonTitle
    property bool isCopied: false
    signal copyClicked()

    spacing: 8

    Text {
        Layout.fillWidth: true
        text: root.line
        font: OstrelFont.note
        color: OstrelEnvironment.surface.secondary
        elide: Text.ElideMiddle
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Button {
        id: copy
        objectName: "copyButton"
        Layout.preferredHeight: 28
        leftPadding: 16
        rightPadding: 16
        topPadding: 0
        bottomPadding: 0
        focusPolicy: Qt.StrongFocus
        opacity: !enabled ? 0.45 : down ? 0.7 : 1
        Accessible.name: root.buttonTitle
        Accessible.onPressAction: root.copyClicked()
        onClicked: root.copyClicked()

        contentItem: Row {
            spacing: 4
            OstrelSymbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.isCopied
                symbol: "doc.on.doc"
                size: OstrelFont.chip.pixelSize
                color: OstrelEnvironment.surface.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.buttonTitle
                font: OstrelFont.chip
                color: OstrelEnvironment.surface.text
                textFormat: Text.PlainText
            }
        }
        background: Rectangle {
            radius: height / 2
            color: OstrelEnvironment.surface.fill
            OstrelFocusRing {
                shown: copy.visualFocus
                cornerRadius: 14
            }
        }
    }
}
