import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The top row of Now Playing, 60 high, also a handle of the window: the close chevron ("Close") 24 from
// the leading edge, what the queue plays from in the middle ("Playing from" over its title, only when
// it has one) and the favourite heart 24 from the trailing edge (only with a current track).
Item {
    id: root
    required property SessionModel session
    readonly property NowPlayingModel model: session.nowPlaying
    readonly property var player: session.player

    height: 60

    OstrelToolbarDragArea {
        anchors.fill: parent
    }
    Column {
        objectName: "playingFrom"
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 2 * 160)
        visible: root.player.playingFrom !== ""
        opacity: root.player.isDimmed ? 0.36 : 1
        Text {
            width: parent.width
            text: "Playing from"
            horizontalAlignment: Text.AlignHCenter
            font: OstrelFont.caption
            color: OstrelColor.inkSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            text: root.player.playingFrom
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideRight
            font: OstrelFont.captionStrong
            color: OstrelColor.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    AbstractButton {
        objectName: "closeNowPlaying"
        // As far from the leading edge as the heart from the trailing one (this desktop's window
        // buttons are in its title bar, not over the page); anchored, so it mirrors right to left.
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        text: "Close"
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        Accessible.onPressAction: clicked()
        onClicked: root.model.close()
        background: null
        contentItem: Item {
            OstrelSymbol {
                anchors.centerIn: parent
                symbol: "chevron.down"
                size: OstrelFont.icon.pixelSize
                color: OstrelColor.ink
            }
        }
    }
    OstrelHeartButton {
        objectName: "nowPlayingHeart"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        visible: root.player.hasTrack
        isLarge: true
        isOn: root.player.isFavourite
        Accessible.onPressAction: clicked()
        onClicked: root.player.toggleFavourite()
    }
}
