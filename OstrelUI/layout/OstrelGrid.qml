import QtQuick
import Ostrel.UI

// The lazy vertical grid of library pages: `columns` equal columns (at least one) across the width, or,
// with `minimumTileWidth`, as many as fit; cells 16 apart, created as they scroll into view, each
// lifting under the pointer. `model` and `delegate` as for a GridView; a delegate fills its cell (the
// cell is cellWidth − 16 wide).
GridView {
    id: grid
    property int columns: 2
    property var minimumTileWidth: undefined

    readonly property int columnCount: minimumTileWidth === undefined || minimumTileWidth === null
        ? Math.max(columns, 1)
        : Math.max(1, Math.floor((width + 16) / (Number(minimumTileWidth) + 16)))

    cellWidth: (width + 16) / columnCount
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
}
