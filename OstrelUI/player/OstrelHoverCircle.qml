import QtQuick
import Ostrel.UI

// The 36-wide round hover face of the player's glyph buttons: a circle filled while the pointer is
// over it (clear otherwise), its content placed in the circle (centre it with anchors.centerIn). The circle is the hover area; clicks are the
// enclosing button's.
Item {
    id: root
    default property alias content: box.data
    readonly property bool isHovering: hover.hovered

    implicitWidth: 36
    implicitHeight: 36

    Rectangle {
        anchors.centerIn: parent
        width: 36
        height: 36
        radius: 18
        color: root.isHovering ? OstrelColor.fill : "transparent"
    }
    Item {
        id: box
        anchors.fill: parent
    }
    HoverHandler {
        id: hover
    }
}
