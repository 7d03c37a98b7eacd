import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The download action of a collection page drawn on its own: "Download", "Downloading" or
// "Downloaded" (see DownloadAction.h), asking before it removes a download. A screen reader hears the
// download start, end or fail (OstrelAnnouncer), and reads its progress as the button's description
// ("Downloading, 40 %").
OstrelQuietActionButton {
    id: root
    property DownloadAction downloadAction: null
    // Whether this button passes the action's announcements on; false where the page passes them on
    // once for several buttons of the same action (the album page's two layouts).
    property bool announces: true

    objectName: "downloadAction"
    item: downloadAction ? downloadAction.item : ({})
    Accessible.onPressAction: root.clicked()
    Accessible.description: downloadAction ? downloadAction.spokenProgress : ""
    Connections {
        target: root.downloadAction
        enabled: root.announces
        function onAnnouncement(text) { OstrelAnnouncer.say(text); }
    }
    onTriggered: if (downloadAction)
        downloadAction.trigger()
    onConfirmed: if (downloadAction)
        downloadAction.confirm()
}
