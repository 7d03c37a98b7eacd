import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// One half of the stepper capsule: a 40-wide glyph button, in ink when enabled and faint secondary ink
// when not (a disabled button ignores clicks), so the end of the range shows. Emits clicked().
AbstractButton {
    id: control
    property string symbol

    width: 40
    height: parent ? parent.height : 28
    focusPolicy: Qt.StrongFocus

    contentItem: OstrelSymbol {
        symbol: control.symbol
        size: OstrelFont.settingsValue.pixelSize + 3
        color: control.enabled ? OstrelColor.ink : OstrelColor.inkSecondary
        opacity: !control.enabled ? 0.35 : control.down ? 0.6 : 1
    }
    background: Rectangle {
        color: control.hovered && control.enabled ? OstrelColor.tableHover : "transparent"
        OstrelFocusRing {
            shown: control.visualFocus
            anchors.margins: 1
            cornerRadius: 6
        }
    }
}
