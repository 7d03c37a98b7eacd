import QtQuick
import Ostrel.UI

// A group of toolbar glyph buttons on one dark capsule: each item at least 32 × 32, in 14-pt semibold
// ink, the capsule padded 20 from the trailing edge of where it is placed. Items are this item's
// children, in order.
Item {
    id: root
    default property alias items: row.data

    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(row.implicitHeight, 32)

    Rectangle {
        width: row.width
        height: parent.height
        radius: height / 2
        color: OstrelColor.pageLeadFill
    }
    Row {
        id: row
        height: parent.height
        onChildrenChanged: {
            for (const item of children) {
                item.width = Qt.binding(() => Math.max(item.implicitWidth, 32));
                item.height = Qt.binding(() => Math.max(item.implicitHeight, 32));
            }
        }
    }
}
