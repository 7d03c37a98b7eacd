import QtQuick
import QtQuick.Shapes
import Ostrel.UI

// The gradient fill of tiles without artwork: the two colours that `key` chooses, from the top-leading
// to the bottom-trailing corner, in a rectangle with corners of `radius`; darkened and softened in the
// dark scheme.
Shape {
    id: root
    property string key
    property real radius: 14

    readonly property var colours: OstrelControls.tileFillColours(key, OstrelEnvironment.scheme === OstrelScheme.dark)
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))

    Accessible.ignored: true

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: root.width
            y2: root.height
            GradientStop {
                position: 0
                color: root.colours[0]
            }
            GradientStop {
                position: 1
                color: root.colours[1]
            }
        }
        startX: root.r
        startY: 0
        PathLine { x: root.width - root.r; y: 0 }
        PathArc { x: root.width; y: root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.width; y: root.height - root.r }
        PathArc { x: root.width - root.r; y: root.height; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.r; y: root.height }
        PathArc { x: 0; y: root.height - root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: 0; y: root.r }
        PathArc { x: root.r; y: 0; radiusX: root.r; radiusY: root.r }
    }
}
