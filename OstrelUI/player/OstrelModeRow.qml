import QtQuick
import Ostrel.UI

// The Now Playing page's mode row: mode buttons at both ends (12 apart) and one view in the middle of
// the row, centred whatever the widths of the two ends. It takes the full width it is given.
Item {
    id: root
    property alias leading: leadingRow.data
    property alias trailing: trailingRow.data
    property alias center: centerBox.data

    implicitHeight: Math.max(leadingRow.implicitHeight, trailingRow.implicitHeight, centerBox.childrenRect.height)

    Row {
        id: leadingRow
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
    }
    Item {
        id: centerBox
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
