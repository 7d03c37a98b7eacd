import QtQuick
import Ostrel.UI

// An artist's picture in a circle; without one, the placeholder's person glyph. Sized by its caller.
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
        placeholderSymbol: "person.fill"
        cornerRadius: width / 2
    }
}
