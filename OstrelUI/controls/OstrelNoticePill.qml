import QtQuick
import Ostrel.UI

// A short message laid over content: semibold subheadline in the warm highlight, centred over as many
// lines as it needs, padded 16 by 8, on a dark translucent capsule (dark whatever the window's scheme;
// the translucent fill stands in for the blurred material). Showing, hiding and timing are the caller's.
Rectangle {
    id: root
    property string text
    property real maximumWidth: 420

    implicitWidth: Math.min(label.implicitWidth, maximumWidth - 32) + 32
    implicitHeight: label.implicitHeight + 16
    radius: Math.min(height / 2, 22)
    color: Qt.rgba(0.1, 0.09, 0.08, 0.86)
    border.width: 1
    border.color: OstrelColor.rule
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
