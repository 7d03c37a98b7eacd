import QtQuick
import Ostrel.UI

// One line of text of a library page: an empty state or hint (centred, body, secondary ink, 28 above
// and below) or, with isNotice, a notice (leading, subheadline, highlight colour, 8 above and below).
// 24 at the sides; never cut.
//
//     PlainLine { width: parent.width; text: "No albums yet."; isNotice: false }
Item {
    id: root
    property string text
    property bool isNotice: false

    readonly property real vertical: isNotice ? 8 : 28
    implicitWidth: label.implicitWidth + 48
    implicitHeight: label.implicitHeight + 2 * vertical

    Text {
        id: label
        objectName: "line"
        x: 24
        y: root.vertical
        width: root.width - 48
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: root.isNotice ? Text.AlignLeft : Text.AlignHCenter
        font: root.isNotice ? OstrelFont.subheadline : OstrelFont.body
        color: root.isNotice ? OstrelColor.highlight : OstrelColor.inkSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
