import QtQuick

// A polite announcement for a screen reader: each new non-empty `text` shows, for a screen reader only,
// a notification element named by it (a reader reads a notification as it shows, once). Nothing is
// painted; an empty text shows nothing.
Item {
    id: root
    property string text

    width: 1
    height: 1
    onTextChanged: {
        shown.active = false;
        if (text !== "")
            Qt.callLater(root.show);
    }
    function show() {
        shown.active = root.text !== "";
    }
    Loader {
        id: shown
        active: false
        sourceComponent: Item {
            objectName: "announcement"
            width: 1
            height: 1
            Accessible.role: Accessible.Notification
            Accessible.name: root.text
        }
    }
}
