import QtQuick
import Ostrel.UI

// A titled section: the title in semibold subheadline secondary ink over a rounded box (radius 14,
// OstrelColor.fill) that holds the section's items in a column, padded 16, 8 apart.
Column {
    id: root
    property string title
    default property alias content: box.data

    spacing: 8

    Text {
        text: root.title
        font.family: OstrelFont.subheadline.family
        font.pixelSize: OstrelFont.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: OstrelColor.inkSecondary
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        width: root.width
        height: box.implicitHeight + 32
        radius: 14
        color: OstrelColor.fill
        Column {
            id: box
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
        }
    }
}
