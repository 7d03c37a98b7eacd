import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The player row of the window's toolbar band, 60 high: previous, play-pause and next from the leading
// margin; the centre display (centred 440 wide when it fits, else narrow between the reserves, see
// OstrelPlayerLayout); the volume, the caller's play-on control (`playOn`, one 36-wide button) and the
// queue button ending 16 from the trailing edge. Right to left (LayoutMirroring) the groups swap sides
// and the display and trailing group mirror inside; the transport keeps its order, as the scrubber
// keeps its direction. Without a track the transport is disabled at half opacity. `displayFrame` is
// the display's frame in window coordinates, for the cover zoom.
Item {
    id: root
    property bool hasTrack: false
    property var artwork: null
    property string title
    property var detail: undefined
    property var playerName: undefined
    property bool isPlaying: false
    property bool isBuffering: false
    property bool isShuffled: false
    property string repeatSymbol: "repeat"
    property bool isRepeating: false
    property bool isFavourite: false
    property var duration: undefined
    property var volume: undefined
    property bool hasSidebar: false
    // Whether Now Playing shows its queue: the queue button is checked.
    property bool isQueueShown: false
    property var position: function () { return 0; }
    // Raised by every seek, so the display reads the position again while paused too.
    property int seekCount: 0
    property Component playOn: null
    property Component menu: null

    signal open()
    signal toggle()
    signal next()
    signal previous()
    signal shuffle()
    signal repeat()
    signal favourite()
    signal queue()
    signal seek(real seconds)
    signal volumeEdited(real volume)

    readonly property bool hasVolume: volume !== undefined && volume !== null
    // Recomputed by hand: a binding here loses its dependency on the width when it is first evaluated
    // from inside another binding (Qt 6.4).
    property var layout: OstrelPlayerLayout.toolbar(0, false, false)
    function relayout() {
        layout = OstrelPlayerLayout.toolbar(width, hasVolume, hasSidebar);
    }
    onWidthChanged: relayout()
    onHasVolumeChanged: relayout()
    onHasSidebarChanged: relayout()
    Component.onCompleted: relayout()
    readonly property rect displayFrame: frameOf(display, display.x, display.y, display.width, display.height,
                                                 Window.width, Window.height)
    readonly property alias display: display
    readonly property bool mirrored: LayoutMirroring.enabled

    // The x of a group `groupWidth` wide that starts `leadingX` from the leading edge.
    function placed(leadingX, groupWidth) {
        return mirrored ? width - leadingX - groupWidth : leadingX;
    }

    // The display's frame in window coordinates (the extra arguments only make the binding follow them).
    function frameOf(item) {
        const topLeft = item.mapToItem(null, 0, 0);
        return Qt.rect(topLeft.x, topLeft.y, item.width, item.height);
    }

    implicitHeight: 60
    // The toolbar's glass is dark in both colour schemes: its glyphs take the dark scheme's light inks.
    OstrelEnvironment.scheme: OstrelScheme.dark

    component ToolbarButton: AbstractButton {
        id: toolbarButton
        property string symbol
        // The skip glyphs draw small in their em: they take a larger size to match their neighbours.
        property real glyphSize: OstrelFont.toolbarGlyph.pixelSize
        implicitWidth: 36
        implicitHeight: 36
        focusPolicy: Qt.TabFocus
        Accessible.name: text
        background: null
        contentItem: OstrelHoverCircle {
            OstrelSymbol {
                anchors.centerIn: parent
                symbol: toolbarButton.symbol
                size: toolbarButton.glyphSize
                font.weight: OstrelFont.toolbarGlyph.weight
                color: OstrelColor.ink
            }
            OstrelFocusRing { shown: toolbarButton.visualFocus }
        }
    }

    Row {
        objectName: "transport"
        x: root.placed(root.layout.transportX, width)
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        enabled: root.hasTrack
        opacity: root.hasTrack ? 1 : 0.5
        ToolbarButton {
            objectName: "previous"
            symbol: "backward.end.fill"
            glyphSize: 20
            text: "Previous"
            onClicked: root.previous()
        }
        OstrelPlayDisc {
            objectName: "playPause"
            size: 36
            focusPolicy: Qt.TabFocus
            symbol: root.isPlaying ? "pause.fill" : "play.fill"
            label: root.isPlaying ? "Pause" : "Play"
            isBuffering: root.isBuffering
            onClicked: root.toggle()
        }
        ToolbarButton {
            objectName: "next"
            symbol: "forward.end.fill"
            glyphSize: 20
            text: "Next"
            onClicked: root.next()
        }
    }

    OstrelPlayerDisplay {
        id: display
        objectName: "display"
        x: root.placed(root.layout.displayX, width)
        width: root.layout.displayWidth
        height: 44
        anchors.verticalCenter: parent.verticalCenter
        isNarrow: root.layout.isNarrow
        hasTrack: root.hasTrack
        artwork: root.artwork
        title: root.title
        detail: root.detail
        playerName: root.playerName
        isPlaying: root.isPlaying
        isShuffled: root.isShuffled
        repeatSymbol: root.repeatSymbol
        isRepeating: root.isRepeating
        isFavourite: root.isFavourite
        duration: root.duration
        position: root.position
        seekCount: root.seekCount
        menu: root.menu
        onOpen: root.open()
        onShuffle: root.shuffle()
        onRepeat: root.repeat()
        onFavourite: root.favourite()
        onSeek: seconds => root.seek(seconds)
    }

    Row {
        objectName: "trailing"
        x: root.placed(root.layout.trailingX, width)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Item {
            visible: root.hasVolume
            width: visible ? volumeSlider.width + 8 : 0
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            OstrelVolumeSlider {
                id: volumeSlider
                objectName: "volume"
                width: 100
                anchors.verticalCenter: parent.verticalCenter
                volume: root.hasVolume ? root.volume : 0
                onEdited: volume => root.volumeEdited(volume)
            }
        }
        Item {
            width: 36
            height: 36
            Loader { anchors.centerIn: parent; sourceComponent: root.playOn }
        }
        // A toggle to a screen reader, checked while the queue is shown; a click toggles the button's
        // own mark before the state follows.
        ToolbarButton {
            objectName: "queue"
            symbol: "list.bullet"
            text: "Queue"
            checkable: true
            checked: root.isQueueShown
            onToggled: checked = Qt.binding(() => root.isQueueShown)
            onClicked: root.queue()
        }
    }
}
