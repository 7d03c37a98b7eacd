import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The lines of the lyrics page, 16 apart, 24 in from the sides (at most 600 wide and centred when
// `isWide`). Timed lyrics follow playback: every 0.25 s the current line is worked out afresh; it is
// drawn in full ink and the others in secondary ink, and each change of line after the first look
// scrolls the new line to the middle of the page. Untimed lyrics are all in full ink and never scroll.
// Nothing happens on a click.
Flickable {
    id: root
    objectName: "lyricLines"
    property LyricsModel model: null
    property bool isWide: false
    // The line last seen as current (undefined: none) and whether it has been looked at once.
    property var index: undefined
    property bool seeded: false
    readonly property bool isTimed: model ? model.isTimed : false
    readonly property var texts: model ? model.lines : []
    // Scrolls made by a change of line (for the tests).
    property int scrolls: 0

    clip: true
    contentWidth: width
    contentHeight: column.height + 32
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AlwaysOn
    }

    // One tick of the clock: the change rule for the line current now.
    function evaluate() {
        if (!root.model)
            return;
        const now = root.model.lineAt(root.model.position());
        const wasSeeded = root.seeded;
        root.seeded = true;
        if (now === root.index)
            return;
        root.index = now;
        if (wasSeeded && now !== undefined)
            root.scrollTo(now);
    }
    function scrollTo(line) {
        const row = rows.itemAt(line);
        if (!row)
            return;
        const target = column.y + row.y + row.height / 2 - root.height / 2;
        scroll.to = Math.max(0, Math.min(target, root.contentHeight - root.height));
        scroll.restart();
        root.scrolls += 1;
    }

    NumberAnimation {
        id: scroll
        target: root
        property: "contentY"
        duration: OstrelMotion.reduced ? 0 : OstrelMotion.settle.duration
        easing.type: Easing.InOutQuad
    }
    Timer {
        id: clock
        interval: 250
        repeat: true
        running: root.isTimed && root.visible
        triggeredOnStart: true
        onTriggered: root.evaluate()
    }

    Column {
        id: column
        y: 16
        width: root.isWide ? Math.min(600, root.width) : root.width
        x: (root.width - width) / 2
        spacing: 16
        Repeater {
            id: rows
            model: root.texts
            Text {
                required property string modelData
                required property int index
                objectName: "line:" + index
                x: 24
                width: column.width - 48
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: OstrelFont.lyricLine
                color: !root.isTimed || root.index === index ? OstrelColor.ink : OstrelColor.inkSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
