import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The cover-and-titles head of the album, playlist and playlist-edit pages: the cover (with its
// shadow) over the info, centred, or, when stackedSide holds a side (Panes sets it beside an active
// horizontal fold), the cover of that side beside the info, leading. 24 at the sides.
//
//     CoverHead {
//         artwork: album.artwork            // an Artwork's JSON form, or null
//         title: album.title                // the placeholder's title
//         info: Component {                 // built with `alignment` (Qt.AlignLeft or Qt.AlignHCenter)
//             Column { property int alignment; … }
//         }
//     }
//
// The cover is 232 wide in the sidebar and rail shells, 220 × the layout scale in the tabs shell.
Item {
    id: root
    property var artwork: null
    property string title
    property Component info: null
    property var stackedSide: undefined

    readonly property bool isStacked: stackedSide !== undefined && stackedSide !== null
    readonly property real coverSide: isStacked ? stackedSide
        : OstrelEnvironment.shell === OstrelShell.tabs ? 220 * OstrelEnvironment.scale : 232
    readonly property int infoAlignment: isStacked ? Qt.AlignLeft : Qt.AlignHCenter

    objectName: "coverHead"
    implicitWidth: 48 + (isStacked ? coverSide + 16 + (infoLoader.item ? infoLoader.item.implicitWidth : 0)
                                   : Math.max(coverSide, infoLoader.item ? infoLoader.item.implicitWidth : 0))
    implicitHeight: isStacked ? Math.max(coverSide, infoLoader.height)
                              : coverSide + 16 + infoLoader.height

    // The cover's shadow, 8 down, softened over 14 points in rings (no blur under the software
    // renderer).
    Repeater {
        model: 7
        Rectangle {
            required property int index
            readonly property real spread: 2 * (index + 1)
            visible: cover.width > 0
            x: cover.x - spread
            y: cover.y + 8 - spread
            width: cover.width + 2 * spread
            height: cover.height + 2 * spread
            radius: 8 + spread
            color: OstrelColor.shadow
            opacity: 0.09
        }
    }
    OstrelCover {
        id: cover
        objectName: "cover"
        x: root.isStacked ? 24 : (root.width - width) / 2
        y: root.isStacked ? (root.height - height) / 2 : 0
        width: root.coverSide
        height: root.coverSide
        artwork: LibraryLayout.coverArtwork(root.artwork)
        title: root.title
    }
    Loader {
        id: infoLoader
        x: root.isStacked ? 24 + root.coverSide + 16 : 24
        y: root.isStacked ? (root.height - height) / 2 : root.coverSide + 16
        width: root.isStacked ? Math.max(0, root.width - x - 24) : Math.max(0, root.width - 48)
        height: item ? item.implicitHeight : 0
        sourceComponent: root.info
        onLoaded: item.width = Qt.binding(() => infoLoader.width)
    }
    Binding {
        target: infoLoader.item
        property: "alignment"
        value: root.infoAlignment
        when: infoLoader.item !== null && infoLoader.item.alignment !== undefined
    }
}
