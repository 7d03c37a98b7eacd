import QtQuick
import Ostrel.UI
import Ostrel.Screens

// What a side page of Now Playing shows: the queue or the lyrics of the player.
Item {
    id: root
    required property SessionModel session
    property string side: "queue"

    PlainPage {
        anchors.fill: parent
        title: root.side === "lyrics" ? "Lyrics" : "Queue"
        note: root.side === "lyrics" ? "The lyrics page is not built yet." : "The queue list is not built yet."
    }
}
