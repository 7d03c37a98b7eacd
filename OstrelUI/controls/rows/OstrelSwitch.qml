import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The capsule switch: 38 by 22, accent fill when on and OstrelColor.fill when off, a white 18-px knob
// with a soft shadow that springs to the other end (response 0.2 s, damping 0.85; at once with reduced
// motion). A standard checkable switch to assistive technology; `text` is its accessible name and is
// not drawn. Emits toggled() when the user flips it.
Switch {
    id: control

    implicitWidth: 38
    implicitHeight: 22
    padding: 0
    spacing: 0
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    Accessible.name: text

    // 0 → 1 along the knob's way, run linearly and shaped by the spring.
    property real travel: checked ? 1 : 0
    Behavior on travel {
        NumberAnimation {
            duration: OstrelMotion.reduced ? 0 : OstrelControls.switchSpringDuration
        }
    }
    readonly property real springTravel: {
        const target = checked ? 1 : 0;
        const start = 1 - target;
        const fraction = Math.abs(travel - start);
        return start + (target - start) * OstrelControls.switchSpringProgress(fraction);
    }

    contentItem: Item {}
    indicator: Rectangle {
        implicitWidth: 38
        implicitHeight: 22
        radius: height / 2
        color: control.checked ? OstrelColor.accent : OstrelColor.fill

        Rectangle {
            objectName: "knobShadow"
            x: knob.x
            y: knob.y + 1
            width: 18
            height: 18
            radius: 9
            color: Qt.rgba(0, 0, 0, 0.2)
        }
        Rectangle {
            id: knob
            objectName: "knob"
            // Right to left "on" is the left end.
            x: 2 + (control.mirrored ? 1 - control.springTravel : control.springTravel) * 16
            y: 2
            width: 18
            height: 18
            radius: 9
            color: "white"
        }
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 11
        }
    }
    background: Item {}
}
