import QtQuick
import QtQuick.Controls
import Ostrel.Screens

// The application's single window: its menus and shortcuts over the window root, which shows the
// sign-in flow or the signed-in session.
ApplicationWindow {
    id: window

    // The composition root, the update checker and the window's sign-in model (set by the entry point).
    required property QtObject appModel
    required property QtObject updates
    required property SignInModel signIn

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

    // Until the keyring was read, the window shows only its ground: it does not offer sign-in to
    // someone who is signed in.
    RootScreen {
        objectName: "rootScreen"
        anchors.fill: parent
        visible: window.appModel.loaded
        focus: true
        store: window.appModel.store
        session: window.appModel.session
        signIn: window.signIn
        splashPlays: window.appModel.splashPlays
    }
}
