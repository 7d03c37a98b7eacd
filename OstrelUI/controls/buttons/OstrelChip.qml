import QtQuick
import Ostrel.UI

// A chip: the text in semibold subheadline on a capsule of the surface's fill, padded 16 by 8.
Rectangle {
    id: root
    property string text

    implicitWidth: Math.ceil(whole.advanceWidth) + 32
    implicitHeight: label.implicitHeight + 16
    radius: height / 2
    color: OstrelEnvironment.surface.fill
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TextMetrics {
        id: whole
        font: label.font
        text: root.text
    }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 32)
        // Cut by hand: no space is left before the ellipsis.
        text: OstrelControls.elidedLine(root.text, font, root.width - 32)
        font.family: OstrelFont.subheadline.family
        font.pixelSize: OstrelFont.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: OstrelEnvironment.surface.text
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
}
