import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The lyrics page of the current track: a spinner at the top while they load (and under it, once they
// have waited long, that the server is slow to answer), the unreachable notice,
// the lines (LyricLines), or "No lyrics for this track." (centred when the window is wide enough for
// Now Playing's side pane, else at the top). `model` is the session's unless one is given; `isWide`
// follows the environment's fold unless set.
Item {
    id: root
    property var session: null
    property LyricsModel model: session ? session.makeLyricsModel(root) : null
    readonly property var fold: OstrelEnvironment.fold
    property bool isWide: fold !== null && fold !== undefined && fold.isVirtual === true
    readonly property string status: model ? model.status : "none"
    readonly property Item lines: loader.item && loader.item.objectName === "lyricLines" ? loader.item : null

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.status === "loading" ? waiting
                       : root.status === "unavailable" ? unreachable
                       : root.status === "lines" ? linesPage : empty
    }
    Component {
        id: waiting
        Item {
            objectName: "waiting"
            OstrelSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                width: 20
                height: 20
                color: OstrelColor.inkSecondary
                Accessible.role: Accessible.Indicator
                Accessible.name: "Loading"
            }
            SlowNotice {
                x: 24
                y: 60
                width: parent.width - 48
                waiting: true
            }
        }
    }
    Component {
        id: unreachable
        Item {
            Text {
                objectName: "plainLine"
                x: 24
                y: 16
                width: parent.width - 48
                text: "Can't reach your Jellyfin server."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: OstrelFont.rowTitle
                color: OstrelColor.inkSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    Component {
        id: empty
        Item {
            Text {
                objectName: "plainLine"
                x: 24
                y: root.isWide ? (parent.height - height) / 2 : 16
                width: parent.width - 48
                horizontalAlignment: root.isWide ? Text.AlignHCenter : Text.AlignLeft
                text: "No lyrics for this track."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: OstrelFont.rowTitle
                color: OstrelColor.inkSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    Component {
        id: linesPage
        LyricLines {
            model: root.model
            isWide: root.isWide
        }
    }
}
