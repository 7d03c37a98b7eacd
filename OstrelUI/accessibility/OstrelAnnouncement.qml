import QtQuick

// A polite announcement for a screen reader: each new non-empty `text` shows, for a screen reader only,
// a notification element named by it (a reader reads a notification as it shows, once). Nothing is
// painted; an empty text shows nothing. The element shown keeps the text it was made for: a change
// of `text` takes it away whole and never renames it (to "" or to the next text) while it shows.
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
