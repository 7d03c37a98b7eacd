import QtQuick
import Ostrel.UI
import Ostrel.Screens

// Mixes for you and Stations side by side on a wide home page: the mixes column, its cards as wide as
// the model's paired width, and the stations column, 280 × scale wide, with one row-style tile per
// station (stack count: the number of stations), one Tab stop stepped by the up and down arrows. The
// mixes column shows empty cards while the mixes wait for their first load. The two columns stand
// within the page's margins (24 at each side), mixes first: at the left, right to left at the right.
Item {
    id: root
    required property HomeModel home
    readonly property real scale_: OstrelEnvironment.metrics.scale
    readonly property real stationsWidth: 280 * scale_
    readonly property bool mixesWaiting: home.waitingRows.indexOf("mixesForYou") >= 0
    // The room beside the mix cards that a hovered card grows into (less than half the 28 between the
    // columns).
    readonly property real liftRoom: 8

    objectName: "pairedRow"
    implicitHeight: columns.height

    Row {
        id: columns
        x: 24
        width: root.width - 48
        spacing: 28

        Column {
            objectName: "mixesColumn"
            width: Math.max(0, root.width - 48 - root.stationsWidth - 28)
            spacing: 16
            OstrelSectionHeading {
                width: parent.width
                title: "Mixes for you"
            }
            HomeWaitingShelf {
                visible: root.mixesWaiting
                x: -inset
                width: parent.width + 2 * inset
                inset: root.liftRoom
                row: "mixesForYou"
                cardWidth: root.home.pairedMixWidth(root.width, root.scale_)
            }
            // Reaches past the column by the room a hovered card grows into, so a lifted card is not cut.
            HomeShelf {
                visible: !root.mixesWaiting
                x: -inset
                width: parent.width + 2 * inset
                inset: root.liftRoom
                Repeater {
                    model: root.home.mixes
                    OstrelMixCard {
                        objectName: "pairedMixCard"
                        artwork: model.artwork
                        title: model.title
                        artists: model.artists
                        palette: model.palette
                        artistLineAnswered: model.artistLineAnswered
                        cardWidth: root.home.pairedMixWidth(root.width, root.scale_)
                        onClicked: root.home.startMix(index)
                    }
                }
            }
        }
        Column {
            objectName: "stationsColumn"
            width: root.stationsWidth
            spacing: 16
            OstrelSectionHeading {
                width: parent.width
                title: "Stations"
            }
            // One stop of the Tab chain, as a shelf is: the up and down arrows step between the stations.
            Column {
                id: stationList
                objectName: "stationList"
                width: parent.width
                spacing: 12
                Keys.onPressed: event => event.accepted = stationStop.keyPressed(event)
                OstrelTabStop {
                    id: stationStop
                    group: stationList
                    orientation: Qt.Vertical
                }
                Repeater {
                    model: root.home.stations
                    OstrelStationTile {
                        width: parent.width
                        symbol: modelData.symbol
                        title: modelData.title
                        style: "row"
                        stackCount: root.home.stations.length
                        onClicked: root.home.startStation(modelData.station)
                    }
                }
            }
        }
    }
}
