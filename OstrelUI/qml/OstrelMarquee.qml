import QtQuick
import Qt5Compat.GraphicalEffects
import Ostrel.UI

// One line of text that scrolls when it does not fit: it rests 2 s, travels left at 30 px/s until a
// second copy 32 px behind has taken its place, and rests again, its edges faded (a mask with OpenGL;
// the software renderer, which has no masks, clips hard). It shows the plain line cut off with an
// ellipsis instead whenever motion is reduced, the item is not visible, its window is hidden or
// minimised, or the content is covered (OstrelEnvironment.isCovered). Read once, as the full text.
Item {
    id: root
    property string text
    property font font: OstrelFont.body
    property color color: OstrelColor.ink

    readonly property bool windowShown: Window.window !== null && Window.window.visible
                                        && Window.window.visibility !== Window.Minimized
    readonly property bool reduced: OstrelMotion.reduced
    readonly property bool moving: OstrelControls.marqueeMoves(reduced, visible,
                                                               OstrelEnvironment.isCovered, windowShown, width,
                                                               metrics.advanceWidth)
    readonly property alias travelling: scroller.travelling
    readonly property alias travelled: scroller.travelled
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software

    implicitWidth: metrics.advanceWidth
    implicitHeight: plain.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TextMetrics {
        id: metrics
        font: root.font
        text: root.text
    }
    MarqueeScroller {
        id: scroller
        active: root.moving
        text: root.text
        textWidth: metrics.advanceWidth
        boxWidth: root.width
    }
    Timer {
        interval: 16
        repeat: true
        running: scroller.travelling
        onTriggered: scroller.frame()
    }

    Text {
        id: plain
        anchors.fill: parent
        text: root.text
        font: root.font
        color: root.color
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        opacity: root.moving ? 0 : 1
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
    Item {
        id: strip
        anchors.fill: parent
        visible: root.moving
        clip: true
        layer.enabled: root.masked && root.moving
        layer.effect: OpacityMask {
            maskSource: edgeMask
        }
        Row {
            x: -scroller.travelled
            height: parent.height
            spacing: 32
            Repeater {
                model: 2
                Text {
                    height: strip.height
                    text: root.text
                    font: root.font
                    color: root.color
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                }
            }
        }
    }
    Rectangle {
        id: edgeMask
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 1 - Math.max(0, scroller.strength)) }
            GradientStop { position: scroller.fadeFraction; color: "black" }
            GradientStop { position: 1 - scroller.fadeFraction; color: "black" }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
