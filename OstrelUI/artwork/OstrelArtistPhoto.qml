import QtQuick
import Ostrel.UI

// An artist's picture in a circle, with the name as the placeholder's title. Sized by its caller.
Square {
    id: root
    property var artwork: null
    property string name

    Accessible.ignored: true
    LoadedArtwork {
        anchors.fill: parent
        artwork: root.artwork
        title: root.name
        showsPlaceholder: true
        cornerRadius: width / 2
    }
}
