import QtQuick
import Ostrel.UI

// The cover of the playing track, rounded to 12 with a soft shadow below it; without a track or
// artwork the cover's placeholder. A new cover replaces the view; a new track with the same cover
// keeps it.
Item {
    id: root
    property var artwork: null
    property string title

    // The soft shadow: the cover's shape 8 lower, drawn as ten faint rings spreading 2 further each, so
    // it is darkest under the cover and fades out 20 beyond its edge (no shader: it shows the same with
    // every renderer).
    Repeater {
        model: 10
        Rectangle {
            required property int index
            readonly property real spread: 2 * (index + 1)
            x: -spread
            y: 8 - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: 12 + spread
            color: "black"
            opacity: 0.045
            Accessible.ignored: true
        }
    }
    OstrelCover {
        anchors.fill: parent
        artwork: root.artwork
        title: root.title
    }
}
