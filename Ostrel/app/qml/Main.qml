import QtQuick
import QtQuick.Window

// The application's single window. Its content is replaced by the window root as the screens land.
Window {
    id: window
    title: "Ostrel"
    width: 1100
    height: 760
    minimumWidth: 480
    minimumHeight: 640
    visible: true
    color: "#141416"

    Item {
        id: placeholderRoot
        objectName: "placeholderRoot"
        anchors.fill: parent
    }
}
