import QtQuick
import Ostrel.UI

// The output-volume slider: a speaker glyph (struck through at volume 0), a 3-high track with a
// 12-wide knob that stays within the track's ends, and optionally the loud-speaker glyph; the glyphs
// at 16 px, the smallest at which the speaker's waves read. It shows `volume` (NaN as 0, outside 0...1 as the nearest end) and reports every
// change the user makes with `edited(volume)`, always within 0...1: dragging (anywhere from 6 px around
// the track), the arrow keys and the accessible increment and decrement (steps of 0.1).
// One accessible slider, "Volume", whose value reads "13 percent". Right to left the whole slider
// mirrors: the speaker stands at the right and the fill grows leftwards from it.
FocusScope {
    id: root
    property real volume: 0
    property bool hasLoudGlyph: false
    signal edited(real volume)

    readonly property real shownVolume: OstrelControls.shownVolume(volume)
    // The accessible value interface reads these.
    readonly property real value: shownVolume
    readonly property real from: 0
    readonly property real to: 1
    readonly property real stepSize: 0.1
    readonly property real glyphSize: Math.max(16, OstrelFont.volumeIcon.pixelSize)
    readonly property bool mirrored: LayoutMirroring.enabled

    implicitWidth: 200
    implicitHeight: 20
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: "Volume"
    Accessible.description: OstrelControls.volumePercentText(volume)
    Accessible.focusable: true
    Accessible.onIncreaseAction: root.edited(OstrelControls.volumeIncremented(root.volume))
    Accessible.onDecreaseAction: root.edited(OstrelControls.volumeDecremented(root.volume))
    Keys.onRightPressed: edited(OstrelControls.volumeIncremented(volume))
    Keys.onUpPressed: edited(OstrelControls.volumeIncremented(volume))
    Keys.onLeftPressed: edited(OstrelControls.volumeDecremented(volume))
    Keys.onDownPressed: edited(OstrelControls.volumeDecremented(volume))

    Row {
        anchors.fill: parent
        spacing: 8
        OstrelSymbol {
            id: quiet
            objectName: "quietGlyph"
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.shownVolume > 0 ? "speaker.fill" : "speaker.slash.fill"
            size: root.glyphSize
            color: OstrelColor.inkSecondary
        }
        Item {
            id: track
            objectName: "track"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, root.width - quiet.width - (root.hasLoudGlyph ? loud.width + 16 : 8))
            height: root.height
            readonly property real usableWidth: Math.max(width, 1)

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: track.usableWidth
                height: 3
                radius: 1.5
                color: OstrelColor.rule
            }
            Rectangle {
                objectName: "fill"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: root.mirrored ? track.usableWidth - knob.x - 6 : knob.x + 6
                height: 3
                radius: 1.5
                color: OstrelColor.inkSecondary
            }
            Rectangle {
                id: knob
                objectName: "knob"
                anchors.verticalCenter: parent.verticalCenter
                x: Math.max(0, track.usableWidth - 12) * (root.mirrored ? 1 - root.shownVolume : root.shownVolume)
                width: 12
                height: 12
                radius: 6
                color: OstrelColor.ink
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                preventStealing: true
                function report(mouse) {
                    const along = root.mirrored ? track.width - (mouse.x - 6) : mouse.x - 6;
                    root.edited(OstrelControls.volumeAt(along, track.width));
                }
                onPressed: mouse => report(mouse)
                onPositionChanged: mouse => {
                    if (pressed)
                        report(mouse);
                }
            }
        }
        OstrelSymbol {
            id: loud
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasLoudGlyph
            symbol: "speaker.wave.3.fill"
            size: root.glyphSize
            color: OstrelColor.inkSecondary
        }
    }
    OstrelFocusRing {
        shown: root.activeFocus
        cornerRadius: 10
    }
}
