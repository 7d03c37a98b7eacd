import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The favourite toggle: "heart", or "heart.fill" in pale green when `isOn`. Large, an 18-px glyph
// centred in a 44 square that takes the clicks; small, the glyph alone at `size`. Pressed, a round fill
// shows behind the glyph and the glyph shrinks to 90% at full ink (disabled dims it to 45%). Read as
// "Favourite", a toggle checked while on. Emits clicked(); the caller flips the favourite.
AbstractButton {
    id: control
    property bool isOn: false
    property bool isLarge: false
    property real size: OstrelFont.body.pixelSize

    implicitWidth: isLarge ? 44 : glyph.implicitWidth
    implicitHeight: isLarge ? 44 : glyph.implicitHeight
    focusPolicy: Qt.StrongFocus
    Accessible.name: qsTr("Favourite")
    // Checked while on, as a screen reader reads a toggle; a click toggles the mark before the state
    // it shows follows.
    checkable: true
    checked: isOn
    onToggled: checked = Qt.binding(() => control.isOn)

    contentItem: Item {
        Rectangle {
            objectName: "pressedFill"
            anchors.centerIn: parent
            width: control.isLarge ? 36 : glyph.implicitWidth + 8
            height: width
            radius: width / 2
            color: OstrelColor.fill
            visible: control.down
        }
        OstrelSymbol {
            id: glyph
            objectName: "glyph"
            anchors.centerIn: parent
            symbol: OstrelControls.litSymbol("heart", control.isOn)
            size: control.isLarge ? OstrelFont.icon.pixelSize : control.size
            color: control.isOn ? OstrelColor.accentInk : OstrelColor.ink
            scale: control.down ? 0.9 : 1
            opacity: control.enabled ? 1 : 0.45
        }
    }
    // A round ring around the round button: the circle the pressed fill takes.
    background: Item {
        Item {
            id: circle
            anchors.centerIn: parent
            width: control.isLarge ? 36 : glyph.implicitWidth + 8
            height: width
            OstrelFocusRing {
                objectName: "focusRing"
                shown: control.visualFocus
                cornerRadius: circle.width / 2
            }
        }
    }
}
