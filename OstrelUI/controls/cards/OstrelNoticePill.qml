import QtQuick
import Ostrel.UI

// A short message laid over content: semibold subheadline in the warm highlight, centred over as many
// lines as it needs, padded 16 by 8, on a translucent warm-grey capsule, a step lighter than the dark
// page so it reads as laid over it whatever the scheme (the fill stands in for the blurred material).
// Showing, hiding and timing are the caller's.
Rectangle {
    id: root
    property string text
    property real maximumWidth: 420

    implicitWidth: Math.min(label.implicitWidth, maximumWidth - 32) + 32
    implicitHeight: label.implicitHeight + 16
    radius: Math.min(height / 2, 22)
    color: Qt.rgba(0.27, 0.24, 0.21, 0.94)
    border.width: 1
    border.color: OstrelColor.toolbarStroke
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        width: root.width - 32
        text: root.text
        font.family: OstrelFont.subheadline.family
        font.pixelSize: OstrelFont.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: OstrelColor.highlight
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
