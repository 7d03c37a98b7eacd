import QtQuick
import Ostrel.UI

// The narrow "#" and A to Z strip beside a long alphabetical list, 20 wide. Pressing and dragging along
// it selects the letter under the pointer: selected(letter) is emitted once per letter reached during a
// drag (a click selects too), never for a letter outside `available` (drawn dimmed; undefined means
// every letter is available). Hidden from accessibility: the list keeps its own navigation.
Item {
    id: root
    property var letters: OstrelControls.indexLetters
    property var available: undefined
    signal selected(string letter)

    property string last: ""

    function isAvailable(letter) {
        return available === undefined || available === null || available.indexOf(letter) >= 0;
    }
    function reach(y) {
        const index = OstrelControls.indexAt(y, height, letters.length);
        if (index < 0)
            return;
        const letter = letters[index];
        if (!isAvailable(letter) || letter === last)
            return;
        last = letter;
        selected(letter);
    }

    implicitWidth: 20
    Accessible.ignored: true

    Column {
        anchors.fill: parent
        Repeater {
            model: root.letters
            Text {
                required property string modelData
                width: root.width
                height: root.height / Math.max(1, root.letters.length)
                text: modelData
                font: OstrelFont.indexLetter
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: Math.max(1, Math.round(OstrelFont.indexLetter.pixelSize * 0.4))
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: root.isAvailable(modelData) ? OstrelColor.ink : OstrelColor.inkSecondary
                opacity: root.isAvailable(modelData) ? 1 : 0.5
                textFormat: Text.PlainText
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => root.reach(mouse.y)
        onPositionChanged: mouse => {
            if (pressed)
                root.reach(mouse.y);
        }
        onReleased: root.last = ""
        onCanceled: root.last = ""
    }
}
