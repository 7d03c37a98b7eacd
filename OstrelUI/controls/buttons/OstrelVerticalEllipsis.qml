import QtQuick
import Ostrel.UI

// The three-dot glyph turned upright: the "ellipsis" symbol a quarter turn clockwise, in a footprint
// with its width and height exchanged.
Item {
    id: root
    property real size: OstrelFont.rowIcon.pixelSize
    property color color: OstrelColor.ink

    implicitWidth: glyph.implicitHeight
    implicitHeight: glyph.implicitWidth
    Accessible.ignored: true

    OstrelSymbol {
        id: glyph
        anchors.centerIn: parent
        symbol: "ellipsis"
        size: root.size
        color: root.color
        rotation: 90
    }
}
