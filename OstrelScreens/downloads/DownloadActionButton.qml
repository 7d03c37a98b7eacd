import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The download action of a collection page drawn on its own: "Download", "Downloading" or
// "Downloaded" (see DownloadAction.h), asking before it removes a download.
OstrelQuietActionButton {
    id: root
    property DownloadAction action: null

    objectName: "downloadAction"
    item: action ? action.item : ({})
    Accessible.onPressAction: root.clicked()
    onTriggered: if (action)
        action.trigger()
    onConfirmed: if (action)
        action.confirm()
}
