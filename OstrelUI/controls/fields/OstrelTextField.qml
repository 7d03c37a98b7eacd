import QtQuick
import QtQuick.Templates as T
import Ostrel.UI

// The styled text field: headline text in the surface's text colour on a rounded box (radius 14) of
// the surface's fill edged in the surface's edge colour, padded 16 at the sides, at least 44 high. The
// whole box is the field, so a click anywhere in it (padding included) puts the keyboard into it. The
// prompt is `placeholderText` in the regular weight and `placeholderTextColor` (the surface's placeholder
// colour, its secondary ink, unless the caller passes another). Text and
// prompt stand at the leading edge: on the right in a mirrored layout (LayoutMirroring, inherited).
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)
    padding: 6
    leftPadding: 16
    rightPadding: 16
    font: OstrelFont.headline
    color: OstrelEnvironment.surface.text
    placeholderTextColor: OstrelEnvironment.surface.placeholder
    selectionColor: OstrelColor.accent
    selectedTextColor: OstrelColor.ink
    // Set, so that a mirrored layout mirrors it (an alignment left to the text follows the text's own
    // direction only).
    horizontalAlignment: TextInput.AlignLeft
    verticalAlignment: TextInput.AlignVCenter
    opacity: enabled ? 1 : 0.45
    palette.text: OstrelEnvironment.surface.text
    Accessible.name: placeholderText

    Text {
        id: placeholder
        objectName: "placeholder"
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        // The prompt in the regular weight of the field's size: typed text is semibold, so a prompt
        // never passes for an answer.
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.weight: Font.Normal
        color: control.placeholderTextColor
        horizontalAlignment: control.horizontalAlignment
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
                 && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: control.renderType
        textFormat: Text.PlainText
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: 14
        color: OstrelEnvironment.surface.fill
        // The surface's edge: the fill alone barely parts from a pale ground.
        border.width: 1
        border.color: OstrelEnvironment.surface.edge
        OstrelFocusRing {
            shown: control.activeFocus
            cornerRadius: 14
        }
    }
}
