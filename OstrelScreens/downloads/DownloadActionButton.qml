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

    objectName: "downloadAction"
    item: downloadAction ? downloadAction.item : ({})
    Accessible.onPressAction: root.clicked()
    Accessible.description: downloadAction ? downloadAction.spokenProgress : ""
    Connections {
        target: root.downloadAction
        function onAnnouncement(text) { OstrelAnnouncer.say(text); }
    }
    onTriggered: if (downloadAction)
        downloadAction.trigger()
    onConfirmed: if (downloadAction)
        downloadAction.confirm()
}
