import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The full-width primary button: the title in the headline font and the surface's button ink, on a
// rounded box (radius 14) of the surface's button fill, at least 44 high; hovered the fill takes a
// little of the ink, pressed more. Emits clicked().
Button {
    id: control

    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    // Pressed darkens the fill rather than fading it: a faded button reads as disabled.
    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.StrongFocus
    // Qt's own press action does not click: assistive technology presses as a click does.
    Accessible.name: text
    Accessible.onPressAction: control.clicked()

    contentItem: Text {
        text: control.text
        font: OstrelFont.headline
        color: OstrelEnvironment.surface.buttonInk
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    background: Rectangle {
        radius: 14
        // Hovered and pressed the fill takes a little of the ink (14 %, 26 %): that shows on a light fill
        // as on a dark one, where lightening a near-white fill would not.
        readonly property color ink: OstrelEnvironment.surface.buttonInk
        color: Qt.tint(OstrelEnvironment.surface.buttonFill,
                       Qt.rgba(ink.r, ink.g, ink.b, control.down ? 0.26 : control.hovered ? 0.14 : 0))
        OstrelFocusRing {
            objectName: "focusRing"
            shown: control.visualFocus
            cornerRadius: 14
        }
    }
}
