import QtQuick
import Ostrel.UI

// Four covers in a two-by-two grid for a list of four artworks or more (those beyond the fourth are
// not shown), clipped as one to the cover's corners of radius 8; fewer than four show the plain cover
// of the first (a placeholder for none).
Item {
    id: root
    property var artworks: []
    property string title

    Accessible.ignored: true
    OstrelCover {
        anchors.fill: parent
        visible: root.artworks.length < 4
        artwork: root.artworks.length > 0 ? root.artworks[0] : null
        title: root.title
    }
    Square {
        anchors.fill: parent
        visible: root.artworks.length >= 4
        Grid {
            anchors.fill: parent
            columns: 2
            spacing: 0
            Repeater {
                model: root.artworks.length >= 4 ? 4 : 0
                LoadedArtwork {
                    required property int index
                    width: parent.width / 2
                    height: parent.height / 2
                    artwork: root.artworks[index]
                    showsPlaceholder: true
                    // Each quarter rounds its own outer corner: 1, 2, 4 and 8 in reading order.
                    cornerRadius: 8
                    roundedCorners: 1 << index
                }
            }
        }
    }
}
