import QtQuick
import Ostrel.UI

// The one-line footer of library pages: the text centred in 11-pt secondary ink, 28 high, with a
// 1-pt rule along the top edge. Build the text with OstrelStatusText.line(...).
Item {
    id: root
    property string text

    implicitHeight: 28
    implicitWidth: label.implicitWidth

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: OstrelColor.rule
    }
    Text {
        id: label
        anchors.fill: parent
        text: root.text
        font: OstrelFont.browserCaption
        color: OstrelColor.inkSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
}
