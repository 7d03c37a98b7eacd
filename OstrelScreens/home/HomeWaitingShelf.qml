import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The shelf of a home row that is still waiting for its first load: a few empty cards of the row's own
// kind and size (mix cards with their faint artist lines, genre tiles, wide cards, cover tiles), so the
// row stands where it will stay and nothing moves when its content arrives. Takes no clicks and is not
// read to assistive technology.
HomeShelf {
    id: root
    // The row's raw value ("mixesForYou", "genreAndDecadeMixes", …).
    property string row
    // The mix cards' width in the paired row (undefined: their own).
    property var cardWidth: undefined
    readonly property real scale_: OstrelEnvironment.metrics.scale

    objectName: "waitingShelf"
    enabled: false
    interactive: false
    Accessible.ignored: true

    Repeater {
        model: root.row === "genreAndDecadeMixes" ? 6 : 4
        Loader {
            sourceComponent: root.row === "mixesForYou" ? mixCard
                           : root.row === "genreAndDecadeMixes" ? genreTile
                           : root.row === "recentlyPlayed" || root.row === "onThisDay" ? wideCard
                           : coverTile
        }
    }
    Component {
        id: mixCard
        OstrelMixCard {
            cardWidth: root.cardWidth
            artistLineAnswered: false
            Accessible.ignored: true
        }
    }
    Component {
        id: genreTile
        OstrelGenreTile {
            Accessible.ignored: true
        }
    }
    Component {
        id: wideCard
        OstrelWideCard {
            subtitle: " "
            Accessible.ignored: true
        }
    }
    Component {
        id: coverTile
        HomeCoverTile {
            side: (root.row === "recentPlaylists" ? 108 : 140) * root.scale_
            title: " "
            detail: " "
            Accessible.ignored: true
        }
    }
}
