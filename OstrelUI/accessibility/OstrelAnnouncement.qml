import QtQuick

// A polite announcement for a screen reader: each new non-empty `text` shows, for a screen reader only,
// a notification element named by it (a reader reads a notification as it shows, once). Nothing is
// painted; an empty text shows nothing. The element shown keeps the text it was made for: a change
// of `text` takes it away whole and never renames it (to "" or to the next text) while it shows. The
// element goes after a few seconds, and as soon as the announcement is hidden (its page covered), so
// that a page shown again does not repeat an old notice.
Item {
    id: root
    property string text
    // The text of the notification element while it shows.
    property string spoken: ""

    width: 1
    height: 1
    onTextChanged: {
        shown.active = false;
        if (text !== "")
            Qt.callLater(root.show);
    }
    function show() {
        if (root.text === "" || (shown.active && root.spoken === root.text))
            return;
        shown.active = false;
        root.spoken = root.text;
        shown.active = true;
        expiry.restart();
    }
    onVisibleChanged: if (!visible) shown.active = false
    Timer {
        id: expiry
        interval: 5000
        onTriggered: shown.active = false
    }
    Loader {
        id: shown
        active: false
        sourceComponent: Item {
            objectName: "announcement"
            width: 1
            height: 1
            Accessible.role: Accessible.Notification
            Accessible.name: root.spoken
        }
    }
}
