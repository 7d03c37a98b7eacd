import QtQuick

// A square as large as fits the space offered (the smaller of width and height), centred; its one
// child fills it.
Item {
    id: root
    default property alias content: box.data
    readonly property real side: Math.min(width, height)

    Item {
        id: box
        anchors.centerIn: parent
        width: root.side
        height: root.side
    }
}
