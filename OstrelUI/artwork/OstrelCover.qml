import QtQuick
import Ostrel.UI

// The rounded square cover of an album or playlist: the artwork over the placeholder (the title names
// it for the placeholder's item), in corners of radius 8. Sized by its caller.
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
