import QtQuick
import Ostrel.UI

// The audio format in a small outlined badge: the text in 11-px semibold secondary ink on one line
// (shrinking to 80% before it is cut), inset 6 by 2, inside a 1-px outline with corners of 3.
Rectangle {
    id: root
    property string text
    property real maximumWidth: 240

    implicitWidth: Math.min(label.implicitWidth, maximumWidth - 12) + 12
    implicitHeight: label.implicitHeight + 4
    radius: 3
    color: "transparent"
    border.width: 1
    border.color: OstrelColor.outline
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        width: root.width - 12
        text: root.text
        font: OstrelFont.chip
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.floor(OstrelFont.chip.pixelSize * 0.8)
        color: OstrelColor.inkSecondary
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
}
