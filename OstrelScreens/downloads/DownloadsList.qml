import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// One scrolling list of the Downloads page with the blocks its layout gives it, in this order: the
// switch between this computer and the watch (only with a paired watch), the storage card when it
// leads, the notices, the watch's message, the main sections (downloads in progress with "Try
// Again", finished downloads, or the empty line; the watch's playlists), and the storage card when it
// ends the list. Rows are inset 24 at each side, as the library pages' content.
// Shown, it sets the model's pullsToRefresh to false: this desktop has no pull to refresh, so the
// texts speak of "Try Again" instead.
Flickable {
    id: root
    required property DownloadsModel model
    property LibraryNavigator navigator: null
    property bool showsSwitch: true
    property bool showsNotices: true
    property bool showsMain: true
    property bool storageCardFirst: false
    property bool storageCardLast: false
    property bool showsEmptyLine: true
    readonly property real inset: 24
    readonly property bool isWatch: model.side === "watch"
    readonly property bool showsTryAgain: !model.pullsToRefresh
                                          && (model.isStalled || model.limitTitle !== "" || model.fullDiskTitle !== "")
    readonly property bool phoneIsEmpty: !isWatch && model.inProgressRows.length === 0
                                         && model.downloadedRows.length === 0

    contentWidth: width
    contentHeight: column.implicitHeight + 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    Component.onCompleted: model.pullsToRefresh = false

    Column {
        id: column
        x: root.inset
        width: root.width - 2 * root.inset
        spacing: 8

        Item {
            width: parent.width
            height: 44
            visible: root.showsSwitch && root.model.isWatchAvailable
            OstrelSegmentedSwitch {
                anchors.centerIn: parent
                width: Math.min(parent.width, 240)
                choices: [{value: "phone", label: qsTr("This computer")},
                          {value: "watch", label: qsTr("Watch"), symbol: "applewatch"}]
                selection: root.model.side
                onChosen: value => root.model.side = value
            }
        }
        DownloadsStorageCard {
            width: parent.width
            visible: root.storageCardFirst
            model: root.model
        }
        OstrelNoticeCard {
            objectName: "limitNotice"
            width: parent.width
            visible: root.showsNotices && !root.isWatch && root.model.limitTitle !== ""
            symbol: "externaldrive.badge.exclamationmark"
            title: root.model.limitTitle
            message: root.model.limitMessage
        }
        OstrelNoticeCard {
            objectName: "fullDiskNotice"
            width: parent.width
            visible: root.showsNotices && !root.isWatch && root.model.fullDiskTitle !== ""
            symbol: "externaldrive.badge.exclamationmark"
            title: root.model.fullDiskTitle
            message: root.model.fullDiskMessage
        }
        Text {
            width: parent.width
            visible: root.showsNotices && text !== ""
            text: root.isWatch ? root.model.watchNotice : root.model.waitText
            textFormat: Text.PlainText
            font: OstrelFont.subheadline
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            visible: root.showsMain && root.isWatch && text !== ""
            topPadding: 28
            bottomPadding: 28
            horizontalAlignment: Text.AlignHCenter
            text: root.model.watchMessage
            textFormat: Text.PlainText
            font: OstrelFont.body
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // This computer's downloads.
        OstrelSectionHeading {
            width: parent.width
            visible: root.showsMain && !root.isWatch && root.model.inProgressRows.length > 0
            title: qsTr("Downloading")
        }
        Repeater {
            model: root.showsMain && !root.isWatch ? root.model.inProgressRows : []
            DownloadRow {
                required property var modelData
                width: column.width
                row: modelData
                onClicked: root.model.activate(modelData.id, root.navigator)
                onRemoveChosen: root.model.removeCollection(modelData.id)
            }
        }
        OstrelGlassButton {
            objectName: "tryAgain"
            visible: root.showsMain && !root.isWatch && root.model.inProgressRows.length > 0 && root.showsTryAgain
            text: qsTr("Try Again")
            onClicked: root.model.tryAgain()
        }
        Item {
            width: parent.width
            height: 28 - column.spacing
            visible: root.showsMain && !root.isWatch && root.showsTryAgain && root.model.downloadedRows.length > 0
        }
        OstrelSectionHeading {
            width: parent.width
            visible: root.showsMain && !root.isWatch && root.model.downloadedRows.length > 0
            title: qsTr("Downloaded")
        }
        Repeater {
            model: root.showsMain && !root.isWatch ? root.model.downloadedRows : []
            DownloadRow {
                required property var modelData
                width: column.width
                row: modelData
                onClicked: root.model.activate(modelData.id, root.navigator)
                onRemoveChosen: root.model.removeCollection(modelData.id)
            }
        }
        Text {
            objectName: "emptyLine"
            // A line a person reads at one glance on a wide window too: at most 520 wide, centred.
            width: Math.min(parent.width, 520)
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.showsMain && root.showsEmptyLine && root.phoneIsEmpty
            topPadding: 28
            bottomPadding: 28
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Nothing downloaded yet. Choose Download on the page of an album, playlist or artist, or in a track\u2019s menu.")
            textFormat: Text.PlainText
            font: OstrelFont.body
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // The watch's playlists.
        OstrelSectionHeading {
            width: parent.width
            visible: root.showsMain && root.isWatch && root.model.watchRows.length > 0
            title: qsTr("On Watch")
        }
        Repeater {
            model: root.showsMain && root.isWatch ? root.model.watchRows : []
            WatchPlaylistRow {
                required property var modelData
                width: column.width
                row: modelData
                onToggled: on => root.model.setOnWatch(modelData.id, on)
            }
        }
        OstrelSectionHeading {
            width: parent.width
            visible: root.showsMain && root.isWatch && root.model.otherRows.length > 0
            title: qsTr("Other playlists")
        }
        Repeater {
            model: root.showsMain && root.isWatch ? root.model.otherRows : []
            WatchPlaylistRow {
                required property var modelData
                width: column.width
                row: modelData
                onToggled: on => root.model.setOnWatch(modelData.id, on)
            }
        }

        DownloadsStorageCard {
            width: parent.width
            visible: root.storageCardLast
            model: root.model
        }
    }
}
