import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The page pushed for a side of Now Playing. Below 800 wide: the queue or the lyrics under a top row
// with the back chevron (it pops the side page) and the title ("Queue", "Lyrics"), over the wash.
// From 800 wide: the Now Playing page itself (its side pane shows the side), without a back button.
FoldReader {
    id: root
    required property SessionModel session
    required property string side
    property Component playOn: null
    readonly property NowPlayingModel model: session.nowPlaying
    readonly property bool isWide: probe.OstrelEnvironment.fold !== undefined
    readonly property string title: side === "lyrics" ? "Lyrics" : "Queue"
    // The Now Playing page (wide) or the side page (narrow) shown.
    readonly property Item content: contentLoader.item

    Item {
        id: probe
        anchors.fill: parent
    }
    Loader {
        id: contentLoader
        anchors.fill: parent
        sourceComponent: root.isWide ? player : sidePage
    }
    Component {
        id: player
        NowPlayingPage {
            session: root.session
            presentsPlayOn: true
            playOn: root.playOn
        }
    }
    Component {
        id: sidePage
        Item {
            OstrelWash {
                anchors.fill: parent
                palette: root.session.wash.palette
                muted: false
            }
            NowPlayingSidePane {
                anchors.fill: parent
                anchors.topMargin: 60
                session: root.session
                side: root.side
                showsPlaying: true
            }
            Item {
                width: parent.width
                height: 60
                OstrelToolbarDragArea {
                    anchors.fill: parent
                }
                OstrelBackButton {
                    objectName: "sideBack"
                    anchors.verticalCenter: parent.verticalCenter
                    pushed: true
                    onClicked: root.model.path = root.model.path.slice(0, -1)
                }
                Text {
                    anchors.centerIn: parent
                    text: root.title
                    font: OstrelFont.headline
                    color: OstrelColor.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
        }
    }
}
