import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The large previous / play-pause / next group of the Now Playing page, 40 apart: glyph buttons of
// 28-pt symbols in 44-wide squares around a 64-wide play disc (its spinner while buffering); disabled,
// each is drawn at 45% as the disc is. Given more room than it needs (a player column stretches its
// children), the group stays centred. Media controls keep their direction right to left: Previous
// stays on the left and Next on the right, their glyphs unflipped, as the progress bars keep theirs.
Item {
    id: root
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    property bool isPlaying: false
    property bool isBuffering: false
    property alias spacing: group.spacing
    signal previous()
    signal toggle()
    signal next()

    implicitWidth: group.implicitWidth
    implicitHeight: group.implicitHeight

    component GlyphButton: AbstractButton {
        id: glyphButton
        property string symbol
        implicitWidth: 44
        implicitHeight: 44
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.TabFocus
        opacity: enabled ? 1 : 0.45
        Accessible.name: text
        background: null
        contentItem: OstrelSymbol {
            symbol: glyphButton.symbol
            size: OstrelFont.transportSkip.pixelSize
            color: OstrelColor.ink
            OstrelFocusRing { shown: glyphButton.visualFocus; cornerRadius: 8 }
        }
    }

    Row {
        id: group
        anchors.centerIn: parent
        spacing: 40

        GlyphButton {
            objectName: "previous"
            symbol: "backward.end.fill"
            text: "Previous"
            onClicked: root.previous()
        }
        OstrelPlayDisc {
            objectName: "playPause"
            anchors.verticalCenter: parent.verticalCenter
            size: 64
            focusPolicy: Qt.TabFocus
            symbol: root.isPlaying ? "pause.fill" : "play.fill"
            label: root.isPlaying ? "Pause" : "Play"
            isBuffering: root.isBuffering
            onClicked: root.toggle()
        }
        GlyphButton {
            objectName: "next"
            symbol: "forward.end.fill"
            text: "Next"
            onClicked: root.next()
        }
    }
}
