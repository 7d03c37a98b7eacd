import QtQuick
import Ostrel.UI

// Toolbar items that step aside while a presented cover zoom covers them (OstrelEnvironment.isCovered)
// and come back when it is dismissed. The items are this item's children.
Item {
    id: root
    default property alias items: box.data
    readonly property bool isCovered: OstrelEnvironment.isCovered

    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height

    Item {
        id: box
        anchors.fill: parent
        visible: !root.isCovered
    }
}
