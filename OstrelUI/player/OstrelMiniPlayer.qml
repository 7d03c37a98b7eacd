import QtQuick
import Ostrel.UI

// The compact player bar: a 56-high translucent capsule with what is playing and play-pause and next;
// from 756 given width (640 without a volume) the whole transport with shuffle and repeat, the more
// control, lyrics, queue, the volume and the play-on control. A click on the bar that no control
// takes opens Now Playing. `volume` is undefined while it cannot be set here; `more` and `playOn` are
// the caller's controls (components).
Item {
    id: root
    property var artwork: null
    property string title
    property var artist: undefined
    property var playerName: undefined
    property bool isPlaying: false
    property bool isBuffering: false
    property bool isShuffled: false
    property string repeatSymbol: "repeat"
    property bool isRepeating: false
    property bool isCompactOnly: false
    // Now Playing's side page while it is shown ("queue", "lyrics"), else "": its button is checked.
    property string shownSide: ""
    property var volume: undefined
    property Component more: null
    property Component playOn: null

    signal open()
    signal toggle()
    signal next()
    signal previous()
    signal shuffle()
    signal repeat()
    signal lyrics()
    signal queue()
    signal volumeEdited(real volume)

    readonly property bool hasVolume: volume !== undefined && volume !== null
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property bool isWide: OstrelPlayerLayout.miniIsWide(width, hasVolume, isCompactOnly)
    // Wide, the bar keeps the width it has with the volume when the volume goes (another device plays),
    // so choosing a remote player does not move it.
    readonly property real barWidth: isWide ? Math.min(width, OstrelPlayerLayout.miniMaxWidth(true) + 32)
                                            : compact.implicitWidth + 32
    readonly property alias bar: bar

    implicitHeight: 56
    // The glass is dark in both colour schemes: its glyphs take the dark scheme's light inks.
    OstrelEnvironment.scheme: OstrelScheme.dark

    component PlayDisc: OstrelPlayDisc {
        objectName: "playPause"
        size: 40
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        focusPolicy: Qt.TabFocus
        symbol: root.isPlaying ? "pause.fill" : "play.fill"
        label: root.isPlaying ? "Pause" : "Play"
        isBuffering: root.isBuffering
        onClicked: root.toggle()
    }

    Rectangle {
        id: bar
        objectName: "bar"
        anchors.centerIn: parent
        width: root.barWidth
        height: 56
        radius: 28
        // The glass of the bar: a translucent capsule.
        color: Qt.rgba(1, 1, 1, 0.12)
        border.color: OstrelColor.rule
        border.width: 1

        MouseArea {
            anchors.fill: parent
            onClicked: root.open()
            // The bar's glass opens Now Playing, as its title does.
            Accessible.role: Accessible.Button
            Accessible.name: "Now Playing"
            Accessible.onPressAction: root.open()
        }

        Item {
            id: wide
            visible: root.isWide
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16

            // Right to left the transport stands at the right end, its buttons in their own order
            // (media controls keep their direction); the title and the utility buttons mirror.
            Row {
                id: transport
                x: root.mirrored ? wide.width - width : 0
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                OstrelMiniButton { objectName: "shuffle"; symbol: "shuffle"; label: "Shuffle"; isToggle: true; isLit: root.isShuffled; onClicked: root.shuffle() }
                OstrelMiniButton { objectName: "previous"; symbol: "backward.end.fill"; label: "Previous"; onClicked: root.previous() }
                PlayDisc {}
                OstrelMiniButton { objectName: "next"; symbol: "forward.end.fill"; label: "Next"; onClicked: root.next() }
                OstrelMiniButton { objectName: "repeat"; symbol: root.repeatSymbol; label: "Repeat"; isToggle: true; isLit: root.isRepeating;
                    Accessible.description: OstrelControls.repeatModeName(root.repeatSymbol, root.isRepeating); onClicked: root.repeat() }
            }
            OstrelNowPlayingButton {
                id: wideNowPlaying
                objectName: "wideNowPlaying"
                readonly property real space: wide.width - transport.width - utility.width - 32
                // Centred in the bar, kept clear of the transport and the utility buttons: when the
                // utility row changes (the volume goes while another device plays) it stays put.
                readonly property real leadingX: Math.max(transport.width + 16, Math.min((wide.width - width) / 2,
                                                                         wide.width - utility.width - 16 - width))
                x: root.mirrored ? wide.width - leadingX - width : leadingX
                height: parent.height
                width: implicitWidth
                artwork: root.artwork
                title: root.title
                artist: root.artist
                playerName: root.playerName
                minTextWidth: 120
                maxTextWidth: 360
                followsOffer: true
                textOffer: Math.max(space - 52, 0)
                onClicked: root.open()
            }
            Row {
                id: utility
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                OstrelHoverCircle {
                    visible: root.more !== null
                    Loader { anchors.centerIn: parent; sourceComponent: root.more }
                }
                OstrelMiniButton {
                    objectName: "lyrics"
                    symbol: "quote.bubble"
                    label: "Lyrics"
                    isToggle: true
                    isOn: root.shownSide === "lyrics"
                    onClicked: root.lyrics()
                }
                OstrelMiniButton {
                    objectName: "queue"
                    symbol: "list.bullet"
                    label: "Queue"
                    isToggle: true
                    isOn: root.shownSide === "queue"
                    onClicked: root.queue()
                }
                Item {
                    visible: root.hasVolume
                    width: visible ? volumeSlider.width + 16 : 0
                    height: 36
                    anchors.verticalCenter: parent.verticalCenter
                    OstrelVolumeSlider {
                        id: volumeSlider
                        objectName: "volume"
                        x: 8
                        width: 100
                        anchors.verticalCenter: parent.verticalCenter
                        hasLoudGlyph: true
                        volume: root.hasVolume ? root.volume : 0
                        onEdited: volume => root.volumeEdited(volume)
                    }
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.playOn
                }
            }
        }

        Row {
            id: compact
            visible: !root.isWide
            anchors.centerIn: parent
            spacing: 16
            OstrelNowPlayingButton {
                objectName: "compactNowPlaying"
                height: 56
                artwork: root.artwork
                title: root.title
                artist: root.artist
                playerName: root.playerName
                minTextWidth: 120
                maxTextWidth: 160
                followsOffer: false
                onClicked: root.open()
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                PlayDisc {}
                OstrelMiniButton { objectName: "next"; symbol: "forward.end.fill"; label: "Next"; onClicked: root.next() }
            }
        }
    }
}
