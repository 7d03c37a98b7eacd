import QtQuick
import Ostrel.UI

// Turns a toolbar area into a handle of the window: dragging it moves the window (the window
// manager's own move), a double click maximises it or restores it. Place it behind the toolbar's
// controls.
MouseArea {
    id: area
    anchors.fill: parent
    acceptedButtons: Qt.LeftButton

    onPressed: mouse => {
        const window = Window.window;
        if (window && mouse.button === Qt.LeftButton)
            window.startSystemMove();
    }
    onDoubleClicked: {
        const window = Window.window;
        if (!window)
            return;
        if (window.visibility === Window.Maximized)
            window.showNormal();
        else
            window.showMaximized();
    }
}
