import QtQuick
import Ostrel.UI
import Ostrel.Screens

// What a side page of Now Playing shows: the queue or the lyrics of the player. `showsPlaying`: the
// queue starts with the "Playing" section (the narrow side page; the pane beside the player has none).
Item {
    id: root
    required property SessionModel session
    property string side: "queue"
    property bool showsPlaying: false

    Loader {
        anchors.fill: parent
        sourceComponent: root.side === "lyrics" ? lyrics : queue
    }
    Component {
        id: queue
        QueueView {
            session: root.session
            showsPlaying: root.showsPlaying
            saveNotice: root.session.nowPlaying.saveNotice
        }
    }
    Component {
        id: lyrics
        LyricsView {
            session: root.session
        }
    }
}
