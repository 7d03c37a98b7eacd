import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The styled text field: headline text in the surface's text colour on a rounded box (radius 14) of
// the surface's fill edged in the text colour at 22 %, padded 16 at the sides, at least 44 high. The
// whole box is the field, so a click anywhere in it (padding included) puts the keyboard into it. The prompt is `placeholderText` in
// `placeholderTextColor` (the surface's placeholder colour unless the caller passes another).
TextField {
    id: control

    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16
    font: OstrelFont.headline
    color: OstrelEnvironment.surface.text
    placeholderTextColor: OstrelEnvironment.surface.placeholder
    selectionColor: OstrelColor.accent
    selectedTextColor: OstrelColor.ink
    verticalAlignment: TextInput.AlignVCenter
    opacity: enabled ? 1 : 0.45
    palette.text: OstrelEnvironment.surface.text
    Accessible.name: placeholderText

    background: Rectangle {
        radius: 14
        color: OstrelEnvironment.surface.fill
        // A faint edge of the text colour: the fill alone barely parts from a pale ground.
        border.width: 1
        border.color: Qt.rgba(control.color.r, control.color.g, control.color.b, 0.22)
        OstrelFocusRing {
            shown: control.activeFocus
            cornerRadius: 14
        }
    }
}
