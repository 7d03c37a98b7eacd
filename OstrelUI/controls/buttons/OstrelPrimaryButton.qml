import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The full-width primary button: the title in the headline font and the surface's button ink, on a
// rounded box (radius 14) of the surface's button fill, at least 44 high. Emits clicked().
Button {
    id: control

    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    opacity: !enabled ? 0.45 : down ? 0.7 : hovered ? 0.92 : 1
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
        color: OstrelEnvironment.surface.buttonFill
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 14
        }
    }
}
