import QtQuick
import Ostrel.UI

// The cover of the playing track, rounded to 12 with a soft shadow below it; without a track or
// artwork the cover's placeholder. A new cover replaces the view; a new track with the same cover
// keeps it.
Item {
    id: root
    property var artwork: null
    property string title

    Rectangle {
        // The shadow: the cover's shape, 8 lower, in the shadow colour.
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: -8
        radius: 14
        color: OstrelColor.shadow
        opacity: 0.6
    }
    OstrelCover {
        anchors.fill: parent
        artwork: root.artwork
        title: root.title
    }
}
