import QtQuick
import Ostrel.UI

// The rounded square cover of an album or playlist: the artwork over a placeholder with the title,
// in corners of radius 8. Sized by its caller.
Square {
    id: root
    property var artwork: null
    property string title

    Accessible.ignored: true
    LoadedArtwork {
        anchors.fill: parent
        artwork: root.artwork
        title: root.title
        showsPlaceholder: true
        cornerRadius: 8
    }
}
