import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The track details of Now Playing, centred: the title (a link to the album page when there is one),
// the artist line (" ›" and a link to the artists browser), the album line (with the year once known,
// " ›" and a link to the album page), the format badge and the player's notice. With nothing playing
// it keeps the room of a track's one-line title, artist, album and badge, so that the cover above has
// the size it has with a track and does not jump when one loads.
Column {
    id: root
    required property SessionModel session
    readonly property NowPlayingModel model: session.nowPlaying
    readonly property var player: session.player

    spacing: 0

    Item {
        objectName: "idleLines"
        visible: !root.player.hasTrack
        width: parent.width
        height: Math.ceil(titleLine.lineSpacing) + 4 + Math.ceil(bodyLine.lineSpacing) + 4 + Math.ceil(detailLine.lineSpacing) + 8
                + Math.ceil(chipLine.lineSpacing) + 4
        FontMetrics {
            id: titleLine
            font: OstrelEnvironment.metrics.usesLargeTitle ? OstrelFont.titleLarge : OstrelFont.titleRegular
        }
        FontMetrics {
            id: bodyLine
            font: OstrelFont.nowPlayingBody
        }
        FontMetrics {
            id: detailLine
            font: OstrelFont.nowPlayingDetail
        }
        FontMetrics {
            id: chipLine
            font: OstrelFont.chip
        }
    }
    NowPlayingLine {
        objectName: "nowPlayingTitle"
        visible: root.player.hasTrack
        text: root.player.title
        font: OstrelEnvironment.metrics.usesLargeTitle ? OstrelFont.titleLarge : OstrelFont.titleRegular
        isLink: root.model.hasAlbumRoute
        onActivated: root.model.goToAlbum()
    }
    Item {
        width: 1
        height: 4
        visible: artistLine.visible
    }
    NowPlayingLine {
        id: artistLine
        objectName: "nowPlayingArtist"
        visible: root.player.hasTrack && text !== ""
        text: OstrelControls.facingLink(root.model.artistLine, root.LayoutMirroring.enabled)
        font: OstrelFont.nowPlayingBody
        isLink: root.model.hasArtistRoute
        onActivated: root.model.goToArtist()
    }
    Item {
        width: 1
        height: 4
        visible: albumLine.visible
    }
    NowPlayingLine {
        id: albumLine
        objectName: "nowPlayingAlbum"
        visible: root.player.hasTrack && text !== ""
        text: OstrelControls.facingLink(root.model.albumLine, root.LayoutMirroring.enabled)
        font: OstrelFont.nowPlayingDetail
        color: OstrelColor.inkSecondary
        isLink: root.model.hasAlbumRoute
        onActivated: root.model.goToAlbum()
    }
    Item {
        width: parent.width
        height: visible ? badge.implicitHeight + 8 : 0
        visible: root.player.formatBadge !== ""
        OstrelFormatBadge {
            id: badge
            y: 8
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.player.formatBadge
        }
    }
    NowPlayingNotice {
        objectName: "nowPlayingNotice"
        notice: root.player.notice
    }
}
