import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The quiet button: the title in the body font and the surface's secondary ink, centred in a box at
// least 44 high that takes clicks everywhere, without a background at rest. Hovered, a rounded fill of
// the surface shows behind it; pressed, the fill deepens and the title takes the surface's full text
// ink (pressed reads as active, unlike the 45% of disabled). Emits clicked().
Button {
    id: control
    // A sheet's dismissing action (its "Cancel"): the title in the full text ink at rest too, so that
    // it does not read as disabled.
    property bool isProminent: false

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
        color: control.down || control.isProminent ? OstrelEnvironment.surface.text : OstrelEnvironment.surface.secondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    // The ring stays outside the fill: the fill is transparent at rest, and focus must show then too.
    background: Item {
        Rectangle {
            objectName: "hoverFill"
            anchors.fill: parent
            radius: 14
            color: OstrelEnvironment.surface.fill
            opacity: control.down ? 1 : control.hovered ? 0.6 : 0
        }
        OstrelFocusRing {
            objectName: "focusRing"
            shown: control.visualFocus
            cornerRadius: 14
        }
    }
}
