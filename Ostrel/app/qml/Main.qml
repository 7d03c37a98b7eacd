import QtQuick
import QtQuick.Controls
import Ostrel.UI

// The application's single window. Its content is replaced by the window root as the screens land.
ApplicationWindow {
    id: window

    // The composition root and the update checker (set by the entry point).
    required property QtObject appModel
    required property QtObject updates

    title: "Ostrel"
    width: 1100
    height: 760
    minimumWidth: 480
    minimumHeight: 640
    visible: true
    color: "#141416"

    menuBar: MenuBar {
        Menu {
            title: "Ostrel"
            MenuItem {
                objectName: "checkForUpdates"
                text: "Check for Updates…"
                enabled: window.updates.canCheckForUpdates
                onTriggered: window.updates.checkForUpdates()
            }
            MenuSeparator {}
            MenuItem {
                text: "Quit"
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: "File"
            MenuItem {
                text: "Close"
                onTriggered: window.close()
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+W"
        context: Qt.ApplicationShortcut
        onActivated: window.close()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    Item {
        id: placeholderRoot
        objectName: "placeholderRoot"
        anchors.fill: parent
        // Every cover inside loads through the signed-in session's artwork images.
        OstrelEnvironment.artworkLoader: window.appModel.session ? window.appModel.session.artwork : null
    }
}
