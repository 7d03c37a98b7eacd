import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The quiet button: the title in the body font and the surface's secondary ink, centred in a box at
// least 44 high that takes clicks everywhere, without a background. Emits clicked().
Button {
    id: control

    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    opacity: !enabled ? 0.45 : down ? 0.6 : 1
    focusPolicy: Qt.StrongFocus
    // Qt's own press action does not click: assistive technology presses as a click does.
    Accessible.name: text
    Accessible.onPressAction: control.clicked()

    contentItem: Text {
        text: control.text
        font: OstrelFont.body
        color: OstrelEnvironment.surface.secondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        opacity: control.hovered ? 0.85 : 1
    }
    background: Item {
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 14
        }
    }
}
