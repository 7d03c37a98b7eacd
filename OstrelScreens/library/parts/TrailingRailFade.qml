import QtQuick

// The mask of ShelfScroll's trailing fade: opaque over all but the last 24 points, then a gradient
// to clear at the trailing edge. ShelfScroll masks its row with it when the pane has a trailing safe
// inset (and draws the row with a hard edge under the software renderer, which has no masks).
//
//     TrailingRailFade { anchors.fill: parent; visible: false }   // a mask source
Item {
    id: root
    // Right to left the trailing edge is the left one.
    property bool mirrored: false
    Rectangle {
        x: root.mirrored ? Math.min(24, root.width) : 0
        width: Math.max(0, root.width - 24)
        height: root.height
        color: "black"
    }
    Rectangle {
        x: root.mirrored ? 0 : Math.max(0, root.width - 24)
        width: Math.min(24, root.width)
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.mirrored ? "transparent" : "black" }
            GradientStop { position: 1; color: root.mirrored ? "black" : "transparent" }
        }
    }
}
