import QtQuick

// The mask of ShelfScroll's trailing fade: opaque over all but the last 24 points, then a gradient
// to clear at the trailing edge. ShelfScroll masks its row with it when the pane has a trailing safe
// inset (and draws the row with a hard edge under the software renderer, which has no masks).
//
//     TrailingRailFade { anchors.fill: parent; visible: false }   // a mask source
Item {
    id: root
    Rectangle {
        width: Math.max(0, root.width - 24)
        height: root.height
        color: "black"
    }
    Rectangle {
        x: Math.max(0, root.width - 24)
        width: Math.min(24, root.width)
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "black" }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
