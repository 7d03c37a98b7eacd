import QtQuick
import Ostrel.UI

// The code card of Quick Connect: the code in 44-px bold monospaced type ("123 456" for six
// characters), centred in a rounded box (radius 14) at least 88 high. Assistive reading spells the
// code character by character.
Rectangle {
    id: root
    property string code

    implicitWidth: label.implicitWidth + 32
    implicitHeight: Math.max(88, label.implicitHeight + 16)
    radius: 14
    color: OstrelEnvironment.surface.fill
    Accessible.role: Accessible.StaticText
    Accessible.name: OstrelControls.spelledCode(code)

    Text {
        id: label
        anchors.centerIn: parent
        text: OstrelControls.displayCode(root.code)
        font: OstrelFont.code
        color: OstrelEnvironment.surface.text
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
}
