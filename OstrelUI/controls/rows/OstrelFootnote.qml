import QtQuick
import Ostrel.UI

// The small explanatory text under a group: subheadline in secondary ink across the whole width,
// with 8 above it. With `readWithControl` the text is not read on its own: the control it explains
// carries it as its description.
Item {
    id: root
    property string text
    property bool readWithControl: false

    implicitHeight: label.implicitHeight + 8
    implicitWidth: label.implicitWidth

    Text {
        id: label
        y: 8
        width: root.width
        text: root.text
        font: OstrelFont.note
        color: OstrelColor.inkSecondary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: root.readWithControl
    }
}
