import QtQuick
import Ostrel.UI
import Ostrel.Screens

// One home row that stands alone: its heading (with the chevron that opens its full list when it
// holds more than it shows) over its shelf of cards or tiles (empty ones while it waits for its first
// load).
Column {
    id: root
    required property HomeModel home
    property LibraryNavigator navigator: null
    // The row's raw value ("mixesForYou", "stations", …).
    required property string row
    signal openNewestAlbums()

    readonly property real scale_: OstrelEnvironment.metrics.scale
    // Still waiting for the first load: empty cards keep the row's place.
    readonly property bool waiting: home.waitingRows.indexOf(row) >= 0
    readonly property var titles: ({
        mixesForYou: "Mixes for you", stations: "Stations", genreAndDecadeMixes: "Genre and decade mixes",
        recentPlaylists: "Recent playlists", recentlyPlayed: "Recently played", onThisDay: "On this day",
        recentlyAdded: "Recently added"
    })

    function openFullList() {
        if (row === "recentlyAdded")
            root.openNewestAlbums();
        else if (row === "recentPlaylists")
            root.home.openList("homePlaylists", root.navigator);
        else if (row === "genreAndDecadeMixes")
            root.home.openList("mixes", root.navigator);
        else
            root.home.openList(row, root.navigator);
    }

    objectName: "row:" + row
    spacing: 16

    OstrelSectionHeading {
        x: 24
        width: root.width - 48
        title: root.titles[root.row] || ""
        hasAction: root.home.moreRows.indexOf(root.row) >= 0
        onActivated: root.openFullList()
    }
    // The shelves keep the page's margin: they scroll inside it, clipped 6 outside it (room for a card
    // that grows under the pointer), as the paired row's do.
    readonly property real liftRoom: 6
    Loader {
        x: 24 - root.liftRoom
        width: root.width - 2 * (24 - root.liftRoom)
        sourceComponent: {
            if (root.waiting)
                return waitingShelf;
            switch (root.row) {
            case "mixesForYou": return mixes;
            case "stations": return stations;
            case "genreAndDecadeMixes": return genreMixes;
            case "recentPlaylists": return playlists;
            case "recentlyPlayed": return history;
            case "onThisDay": return onThisDay;
            case "recentlyAdded": return albums;
            }
            return null;
        }
    }

    Component {
        id: waitingShelf
        HomeWaitingShelf {
            inset: root.liftRoom
            row: root.row
        }
    }
    Component {
        id: mixes
        HomeShelf {
            inset: root.liftRoom
            Repeater {
                model: root.home.mixes
                OstrelMixCard {
                    artwork: model.artwork
                    title: model.title
                    artists: model.artists
                    palette: model.palette
                    artistLineAnswered: model.artistLineAnswered
                    onClicked: root.home.startMix(index)
                }
            }
        }
    }
    Component {
        id: stations
        HomeShelf {
            inset: root.liftRoom
            Repeater {
                model: root.home.stations
                OstrelStationTile {
                    symbol: modelData.symbol
                    title: modelData.title
                    style: "tile"
                    stackCount: 3
                    onClicked: root.home.startStation(modelData.station)
                }
            }
        }
    }
    Component {
        id: genreMixes
        HomeShelf {
            inset: root.liftRoom
            Repeater {
                model: root.home.shownGenreAndDecadeMixes
                OstrelGenreTile {
                    title: model.tileTitle
                    onClicked: root.home.startGenreMix(index)
                }
            }
        }
    }
    Component {
        id: playlists
        HomeShelf {
            inset: root.liftRoom
            Repeater {
                model: root.home.shownRecentPlaylists
                HomeCoverTile {
                    side: 108 * root.scale_
                    artwork: model.artworkItem ? ({item: model.artworkItem, tag: model.artworkTag || ""}) : null
                    title: model.name
                    detail: root.home.countText(model.trackCount, "track")
                    reference: root.home.recentPlaylistReference(index)
                    queueActions: root.home.queueActions
                    navigator: root.navigator
                    onClicked: root.home.openRecentPlaylist(index, root.navigator)
                }
            }
        }
    }
    Component {
        id: history
        HomeShelf {
            inset: root.liftRoom
            Repeater {
                model: root.home.shownRecentlyPlayed
                HomeHistoryCard {
                    artwork: model.artwork
                    title: model.title
                    subtitle: model.when
                    tileTitle: model.tileTitle
                    reference: model.reference
                    queueActions: root.home.queueActions
                    navigator: root.navigator
                    onClicked: root.home.openHistoryEntry(index, root.navigator)
                }
            }
        }
    }
    Component {
        id: onThisDay
        HomeShelf {
            inset: root.liftRoom
            Repeater {
                model: root.home.shownOnThisDay
                HomeOnThisDayCard {
                    artwork: model.artwork
                    title: model.title
                    subtitle: model.artist
                    highlight: model.highlight
                    reference: model.reference
                    queueActions: root.home.queueActions
                    navigator: root.navigator
                    onClicked: root.home.openOnThisDay(index, root.navigator)
                }
            }
        }
    }
    Component {
        id: albums
        HomeShelf {
            inset: root.liftRoom
            Repeater {
                model: root.home.shownRecentlyAdded
                HomeCoverTile {
                    side: 140 * root.scale_
                    artwork: model.artworkItem ? ({item: model.artworkItem, tag: model.artworkTag || ""}) : null
                    title: model.title
                    detail: model.artist || ""
                    reference: root.home.recentlyAddedReference(index)
                    queueActions: root.home.queueActions
                    navigator: root.navigator
                    onClicked: root.home.openRecentlyAdded(index, root.navigator)
                }
            }
        }
    }
}
