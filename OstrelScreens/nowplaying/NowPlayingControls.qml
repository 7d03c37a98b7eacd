import QtQuick
import Ostrel.UI
import Ostrel.Screens

// Under the scrubber: the transport, the volume slider (only while this device plays) and the mode
// group, 16 apart. With nothing playing the transport is disabled (and drawn so).
Column {
    id: root
    required property SessionModel session
    property bool isPane: false
    property Component playOn: null
    property bool isPlayOnHost: true
    readonly property var player: session.player

    spacing: 16

    OstrelTransport {
        objectName: "transport"
        width: root.width
        isPlaying: root.player.isPlaying
        isBuffering: root.player.isBuffering
        enabled: root.player.hasTrack
        opacity: root.player.isDimmed ? 0.36 : 1
        onPrevious: root.player.previous()
        onToggle: root.player.toggle()
        onNext: root.player.next()
    }
    OstrelVolumeSlider {
        objectName: "volume"
        width: root.width
        visible: !root.player.isRemote && root.player.volume !== undefined
        volume: root.player.volume !== undefined ? root.player.volume : 0
        hasLoudGlyph: true
        onEdited: volume => root.player.changeVolume(volume)
    }
    NowPlayingModeGroup {
        width: root.width
        session: root.session
        isPane: root.isPane
        playOn: root.playOn
        isPlayOnHost: root.isPlayOnHost
    }
}
