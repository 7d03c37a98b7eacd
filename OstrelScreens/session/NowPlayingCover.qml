import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The Now Playing page over the window while it is open: what plays, and a way back. (The full page
// with its queue and lyrics is not built yet.)
Rectangle {
    id: root
    required property NowPlayingModel model

    color: "#141416"
    visible: model.isOpen
    // The page takes the clicks meant for the window below it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        // Only a shield for the window below: nothing for a screen reader to find.
        Accessible.ignored: true
    }
    PlainPage {
        anchors.fill: parent
        title: "Now Playing"
        note: "The Now Playing page is not built yet."
    }
    OstrelGlassButton {
        objectName: "closeNowPlaying"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        text: "Close"
        onClicked: root.model.close()
    }
}
