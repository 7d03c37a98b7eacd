import QtQuick
import Ostrel.UI

// One line of Now Playing's track details: plain text, or (`isLink`) a button over its whole
// rectangle that emits activated(). Server text, shown as plain text on one line, centred; a text
// longer than the line ends in an ellipsis, then scrolls slowly to its end and back (after a pause at
// each end), so a long title never takes a second line and the cover above keeps its size. Each line
// is in the Tab chain, so that keys reach what plays (Return, Enter and Space press a link).
Item {
    id: root
    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property bool isLink: false
    signal activated()

    // How far the text has scrolled; 0 shows its start.
    property real offset: 0
    readonly property bool overflows: label.implicitWidth > width + 0.5
    readonly property real travel: Math.max(0, label.implicitWidth - width)

    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    clip: overflows
    Accessible.role: isLink ? Accessible.Button : Accessible.StaticText
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: if (root.isLink) root.activated()
    activeFocusOnTab: true

    onTextChanged: offset = 0

    Text {
        id: label
        // Right to left the text starts at the right edge and scrolls the other way.
        // At rest (not scrolled) a long text ends in an ellipsis, so the line never reads as cut.
        readonly property bool scrolled: root.overflows && root.offset > 0
        x: !scrolled ? 0 : root.LayoutMirroring.enabled ? root.offset - root.travel : -root.offset
        width: scrolled ? implicitWidth : root.width
        elide: scrolled ? Text.ElideNone : Text.ElideRight
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        color: OstrelColor.ink
        Accessible.ignored: true
    }

    SequentialAnimation {
        running: root.overflows && root.visible
        loops: Animation.Infinite
        onRunningChanged: if (!running) root.offset = 0
        PauseAnimation { duration: 2500 }
        NumberAnimation {
            target: root
            property: "offset"
            from: 0
            to: root.travel
            duration: Math.max(1, root.travel) * 30
            easing.type: Easing.InOutSine
        }
        PauseAnimation { duration: 2000 }
        NumberAnimation {
            target: root
            property: "offset"
            to: 0
            duration: Math.max(1, root.travel) * 30
            easing.type: Easing.InOutSine
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.isLink
        cursorShape: root.isLink ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.activated()
    }
    OstrelFocusRing {
        shown: root.activeFocus
        cornerRadius: 4
    }
}
