import QtQuick
import Ostrel.UI

// The window's one element that tells a screen reader what OstrelAnnouncer is asked to say: each text
// said shows as a notification named by it, also a text said twice in a row; the element shown keeps
// the text it was made for. Nothing is painted. One per window, in the window's root, so that it
// speaks signed in or out. A saying that soon follows another (a quick download's start and end) does
// not take the earlier one away at once: a reader asks for a notification's name when it hears it
// show, so each stays at least `held` ms; after that an older one goes once a newer shows, and any
// goes `lasting` ms on, or at once when hidden, so that a page shown again repeats no old notice.
Item {
    id: root
    readonly property int held: 1500
    readonly property int lasting: 5000

    objectName: "announcer"
    width: 1
    height: 1

    // {text, shownAt}, oldest first.
    ListModel {
        id: sayings
    }
    Connections {
        target: OstrelAnnouncer
        function onSaid(text) {
            sayings.append({text: text, shownAt: Date.now()});
            root.prune();
        }
    }
    onVisibleChanged: if (!visible) sayings.clear()

    // Takes away what has stayed long enough, and wakes again when the next one has.
    function prune() {
        const now = Date.now();
        let next = -1;
        for (let index = sayings.count - 1; index >= 0; --index) {
            const superseded = index < sayings.count - 1;
            const until = sayings.get(index).shownAt + (superseded ? root.held : root.lasting);
            if (until <= now)
                sayings.remove(index);
            else if (next < 0 || until < next)
                next = until;
        }
        if (next < 0) {
            expiry.stop();
        } else {
            expiry.interval = Math.max(1, next - now);
            expiry.restart();
        }
    }
    Timer {
        id: expiry
        onTriggered: root.prune()
    }
    Repeater {
        model: sayings
        delegate: Item {
            required property string text
            objectName: "announcement"
            width: 1
            height: 1
            Accessible.role: Accessible.Notification
            Accessible.name: text
        }
    }
}
