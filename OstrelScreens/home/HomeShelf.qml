import QtQuick
import Ostrel.UI

// One home row's horizontal shelf: the items (the children) in one row, `spacing` apart, with `inset`
// before the first and after the last, scrolling sideways when they do not fit.
Flickable {
    id: root
    property real spacing: 12
    property real inset: 24
    default property alias items: row.data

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
