import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The quiet button: the title in the body font and the surface's secondary ink, centred in a box at
// least 44 high that takes clicks everywhere, without a background at rest. Hovered, a rounded fill of
// the surface shows behind it; pressed, the fill deepens and the title takes the surface's full text
// ink (pressed reads as active, unlike the 45% of disabled). Emits clicked().
Button {
    id: control

    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.StrongFocus
    // Qt's own press action does not click: assistive technology presses as a click does.
    Accessible.name: text
    Accessible.onPressAction: control.clicked()

    contentItem: Text {
        text: control.text
        font: OstrelFont.body
        color: control.down ? OstrelEnvironment.surface.text : OstrelEnvironment.surface.secondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    background: Rectangle {
        objectName: "hoverFill"
        radius: 14
        color: OstrelEnvironment.surface.fill
        opacity: control.down ? 1 : control.hovered ? 0.6 : 0
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 14
        }
    }
}
