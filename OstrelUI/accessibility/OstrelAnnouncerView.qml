import QtQuick
import Ostrel.UI

// The window's one element that tells a screen reader what OstrelAnnouncer is asked to say: each text
// said shows as a notification named by it (OstrelAnnouncement), also a text said twice in a row.
// Nothing is painted. One per window, in the window's root, so that it speaks signed in or out.
OstrelAnnouncement {
    id: root
    objectName: "announcer"

    Connections {
        target: OstrelAnnouncer
        function onSaid(text) {
            root.text = "";
            root.text = text;
        }
    }
}
