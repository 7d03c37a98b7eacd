import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A wide red button for a destructive action: the title in white headline, centred, at least 44
// high, on the warm red in a rounded box (radius 14); at most 420 wide, centred in the width it is
// given. Hovered the red lightens; pressed it deepens and the button shrinks to 98% (disabled alone
// dims). Emits clicked().
Item {
    id: root
    property string title
    signal clicked()

    implicitWidth: 420
    implicitHeight: button.implicitHeight

    Button {
        id: button
        objectName: "button"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, 420)
        implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
        padding: 12
        text: root.title
        focusPolicy: Qt.StrongFocus
        opacity: enabled ? 1 : 0.45
        scale: down ? 0.98 : 1
        onClicked: root.clicked()

        contentItem: Text {
            text: button.text
            font: OstrelFont.headline
            color: OstrelColor.ink
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        background: Rectangle {
            radius: 14
            color: button.down ? Qt.darker(OstrelColor.destructive, 1.3)
                 : button.hovered ? Qt.lighter(OstrelColor.destructive, 1.1) : OstrelColor.destructive
            OstrelFocusRing {
                shown: button.visualFocus
                cornerRadius: 14
            }
        }
    }
}
