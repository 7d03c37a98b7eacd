import QtQuick
import Ostrel.UI
import Ostrel.Screens

// Now Playing from 800 wide: the player column, at most 480 wide, centred in what the side pane
// leaves; the side pane (340 wide at the trailing side, on the scrim with a rule at its leading edge,
// its page 8 from its top, so that the page's own top padding is the pane's) while a side page is open.
// The queue and lyrics buttons open and close the pane. Right to left the pane is at the left.
Item {
    id: root
    required property SessionModel session
    property Component playOn: null
    property bool isPlayOnHost: true
    readonly property NowPlayingModel model: session.nowPlaying
    readonly property bool hasSide: model.path.length > 0
    readonly property real columnWidth: Math.min(width - (hasSide ? 340 : 0), 480)
    readonly property real metricsScale: OstrelEnvironment.scale
    readonly property bool mirrored: LayoutMirroring.enabled

    Item {
        id: area
        x: root.mirrored && root.hasSide ? 340 : 0
        width: root.width - (root.hasSide ? 340 : 0)
        height: root.height

        NowPlayingColumn {
            objectName: "playerColumn"
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.columnWidth
            height: parent.height
            session: root.session
            isPane: true
            maxCover: 340 * root.metricsScale
            playOn: root.playOn
            isPlayOnHost: root.isPlayOnHost
        }
        NowPlayingTopBar {
            width: parent.width
            session: root.session
        }
    }
    Rectangle {
        objectName: "sidePane"
        visible: root.hasSide
        x: root.mirrored ? 0 : area.width
        width: 340
        height: root.height
        color: OstrelColor.scrim

        Rectangle {
            anchors.left: parent.left
            width: 1
            height: parent.height
            color: OstrelColor.rule
        }
        NowPlayingSidePane {
            anchors.fill: parent
            anchors.topMargin: 8
            anchors.leftMargin: 1
            session: root.session
            side: root.model.side
        }
    }
}
