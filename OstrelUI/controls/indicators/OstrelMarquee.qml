import QtQuick
import Ostrel.UI

// One line of text that scrolls when it does not fit: it rests 2 s, travels left at 30 px/s until a
// second copy 32 px behind has taken its place, and rests again, its edges faded while it travels
// (MarqueeStrip paints the fade, alike with OpenGL and the software renderer). At rest it shows the
// plain line cut off with an ellipsis, and so it does throughout whenever motion is reduced, the item is
// not visible, its window is hidden or minimised, or the content is covered
// (OstrelEnvironment.isCovered). Right to left the line at rest stands at the right, cut at its left
// end. Read once, as the full text.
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
        objectName: "plain"
        anchors.fill: parent
        horizontalAlignment: Text.AlignLeft
        text: root.text
        font: root.font
        color: root.color
        elide: OstrelControls.trailingElide(text, root.LayoutMirroring.enabled)
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        opacity: root.moving && scroller.travelling ? 0 : 1
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
    MarqueeStrip {
        id: strip
        objectName: "strip"
        anchors.fill: parent
        visible: root.moving && scroller.travelling
        text: root.text
        font: root.font
        color: root.color
        travelled: scroller.travelled
        strength: scroller.strength
        fadeFraction: scroller.fadeFraction
        Accessible.ignored: true
    }
}
