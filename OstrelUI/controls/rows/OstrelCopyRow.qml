import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.UI

// A line of text with a copy button at its end. The button shows the "doc.on.doc" glyph until
// `isCopied`, then its title alone; the caller changes `buttonTitle` and `isCopied` after copying
// (the row keeps no timer). Once copied, the button keeps at least the width it had before, its
// title centred, so the line does not move when the glyph goes. Emits copyClicked().
RowLayout {
    id: root
    property string line
    property string buttonTitle
    property bool isCopied: false
    signal copyClicked()
    // The button's width before copying.
    property real restWidth: 0

    spacing: 8

    Text {
        objectName: "copyLine"
        Layout.fillWidth: true
        text: root.line
        // Set, so that it mirrors: right to left the line stands at the right edge, away from the
        // button (left unset, a Latin line keeps to its left, against the button).
        horizontalAlignment: Text.AlignLeft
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
        // What the copied button lacks of its width before.
        readonly property real extra: root.isCopied ? Math.max(root.restWidth - contentItem.implicitWidth - 32, 0) : 0
        leftPadding: 16 + extra / 2
        rightPadding: 16 + extra / 2
        onImplicitWidthChanged: if (!root.isCopied) root.restWidth = implicitWidth
        Component.onCompleted: if (!root.isCopied) root.restWidth = implicitWidth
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
