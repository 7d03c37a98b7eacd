import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The download action of a collection page drawn on its own: "Download", "Downloading" or
// "Downloaded" (see DownloadAction.h), asking before it removes a download.
OstrelQuietActionButton {
    id: root
    property DownloadAction downloadAction: null

    objectName: "downloadAction"
    item: downloadAction ? downloadAction.item : ({})
    Accessible.onPressAction: root.clicked()
    onTriggered: if (downloadAction)
        downloadAction.trigger()
    onConfirmed: if (downloadAction)
        downloadAction.confirm()
}
