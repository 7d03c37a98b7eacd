import QtQuick
import Ostrel.UI

// A window keyboard shortcut without a visible control. One that yields to typing (`yieldsToTyping`)
// is off while a text field of its window has the keyboard, so its key (Space, say) reaches the field;
// `isEnabled` false keeps it off altogether. Emits activated().
//
//     OstrelShortcut { sequence: "Space"; yieldsToTyping: true; onActivated: player.togglePlay() }
Item {
    id: root
    property var sequence
    property bool yieldsToTyping: false
    property bool isEnabled: true
    signal activated()

    readonly property bool effective: isEnabled && !(yieldsToTyping && typing.isTyping)

    width: 0
    height: 0
    Accessible.ignored: true

    TypingWatch {
        id: typing
    }
    Shortcut {
        sequence: root.sequence
        enabled: root.effective
        context: Qt.WindowShortcut
        onActivated: root.activated()
    }
}
