import QtQuick
import Qt5Compat.GraphicalEffects
import Ostrel.UI
import Ostrel.Screens

// One horizontal, scrolling row of tiles (no scroll bar), clipped to its bounds: the first tile
// starts `inset` from the leading edge and the last can scroll to `inset` from the trailing one,
// tiles `spacing` apart, built as they scroll into view. While more tiles lie past the trailing edge
// (or the pane has a trailing safe inset) the row's last 24 points fade to clear, so a cut tile reads
// as "more this way" rather than as running into the window's edge. Right to left the first tile is at
// the right and the fade at the left.
//
//     ShelfScroll {
//         width: parent.width
//         spacing: 16; inset: 24
//         model: albums                   // an array or a list model
//         delegate: Component { … }       // the tiles; the row is as high as the tallest made
//     }
Item {
    id: root
    property real spacing: 16
    property real inset: 24
    property var model: null
    property Component delegate: null

    readonly property bool mirrored: LayoutMirroring.enabled
    // Right to left the row opens at the content's right end, and its trailing end is the left one.
    readonly property bool fades: OstrelEnvironment.safeInsets.trailing > 0
                                  || (list.contentWidth > 0 && !(mirrored ? list.atXBeginning : list.atXEnd))
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software
    readonly property alias list: list
    // The tallest tile made so far.
    readonly property real tileHeight: list.contentItem ? list.contentItem.childrenRect.height : 0

    objectName: "shelfScroll"
    implicitHeight: tileHeight
    clip: true

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: root.spacing
        leftMargin: root.inset
        rightMargin: root.inset
        boundsBehavior: Flickable.StopAtBounds
        model: root.model
        delegate: root.delegate
        clip: true
        reuseItems: true
        layer.enabled: root.fades && root.masked
        layer.effect: OpacityMask {
            maskSource: TrailingRailFade {
                width: list.width
                height: list.height
                mirrored: root.mirrored
            }
        }
    }
}
