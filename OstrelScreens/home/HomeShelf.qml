import QtQuick
import Qt5Compat.GraphicalEffects
import Ostrel.UI
import Ostrel.Screens

// One home row's horizontal shelf: the items (the children) in one row, `spacing` apart, with `inset`
// before the first and after the last, scrolling sideways when they do not fit. While more items lie
// past the trailing edge its last 24 points fade to clear (not under the software renderer).
Flickable {
    id: root
    property real spacing: 12
    property real inset: 24
    default property alias items: row.data
    readonly property bool fades: contentWidth > width + 1 && !atXEnd

    layer.enabled: fades && GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: OpacityMask {
        maskSource: TrailingRailFade {
            width: root.width
            height: root.height
            mirrored: root.LayoutMirroring.enabled
        }
    }

    height: row.height
    contentWidth: row.width + 2 * inset
    contentHeight: row.height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        x: root.inset
        spacing: root.spacing
    }
}
