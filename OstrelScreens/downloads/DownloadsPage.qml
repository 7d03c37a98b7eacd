import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The Downloads page: what the account keeps on this computer (and, with a paired watch, which
// playlists the watch holds), laid out by shell and fold. Beside the sidebar or rail: one list under
// the title, the page detail (where the storage stands) and, while the side has a storage limit, its
// storage bar. In the tabs shell: one list ending with the storage card, or, with a
// fold, two panes: "Downloads", the switch, the storage card and the notices in a 360-wide leading
// pane, the downloads in the trailing one (the empty line floats centred over it when the fold is
// virtual). The page keeps no state; every text comes from the model. Showing the watch side reloads
// the watch's playlists.
Item {
    id: root
    required property DownloadsModel model
    property LibraryNavigator navigator: null

    readonly property bool inWindowShell: OstrelEnvironment.shell !== OstrelShell.tabs
    readonly property bool twoPanes: !inWindowShell && OstrelEnvironment.fold !== undefined
                                     && OstrelEnvironment.fold !== null
    readonly property bool foldIsVirtual: twoPanes && !!OstrelEnvironment.fold.isVirtual
    readonly property bool phoneIsEmpty: model.side === "phone" && model.inProgressRows.length === 0
                                         && model.downloadedRows.length === 0
    readonly property bool emptyTextFloats: twoPanes && foldIsVirtual && phoneIsEmpty
    readonly property bool hasFraction: model.sideStorageFraction !== undefined && model.sideStorageFraction !== null

    objectName: "downloadsPage"
    OstrelPageChrome.title: "Downloads"
    OstrelPageChrome.subtitle: inWindowShell ? model.pageDetail : undefined
    OstrelPageChrome.showsActions: false

    // Showing the watch side reloads the watch's playlists.
    function sideShown() {
        if (model.side === "watch")
            model.tryAgain();
    }
    Component.onCompleted: sideShown()
    Connections {
        target: root.model
        function onSideChanged() { root.sideShown(); }
    }

    // The title as on the library pages: 24 from the leading edge, 16 under the toolbar, 24 above the
    // list.
    Text {
        id: heading
        objectName: "pageTitle"
        x: 24
        y: 16 + (root.OstrelEnvironment.shell === OstrelShell.sidebar
                 ? Math.min(root.OstrelEnvironment.safeInsets.top, OstrelShellLayout.toolbarBand)
                 : root.OstrelEnvironment.safeInsets.top)
        width: (root.twoPanes ? 360 : root.width) - 48
        horizontalAlignment: Text.AlignLeft
        text: "Downloads"
        textFormat: Text.PlainText
        font: OstrelFont.pageTitle
        color: OstrelColor.ink
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    // Beside the sidebar or rail the page detail (the window's subtitle, which this desktop's title bar
    // does not show) stands under the title, as on the library pages; it also says the used size when
    // there is no limit and so no storage bar.
    Text {
        id: detailLine
        objectName: "pageDetail"
        x: 24
        y: heading.y + heading.height + 2
        width: heading.width
        visible: root.inWindowShell && text !== ""
        horizontalAlignment: Text.AlignLeft
        text: root.model.pageDetail
        textFormat: Text.PlainText
        font: OstrelFont.subheadline
        color: OstrelColor.inkSecondary
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // Under the detail, while the side has a storage limit, its storage bar: the page's one storage
    // line and meter.
    OstrelStorageBar {
        id: storageBar
        objectName: "storageBar"
        x: root.LayoutMirroring.enabled ? root.width - 24 - width : 24
        y: detailLine.y + detailLine.height + 8
        width: Math.min(240, heading.width)
        visible: detailLine.visible && root.hasFraction
        fraction: root.hasFraction ? root.model.sideStorageFraction : 0
    }
    readonly property real contentTop: (storageBar.visible ? storageBar.y + storageBar.height
                                        : detailLine.visible ? detailLine.y + detailLine.height
                                                             : heading.y + heading.height) + 16

    DownloadsList {
        objectName: "downloadsList"
        visible: !root.twoPanes
        anchors.fill: parent
        anchors.topMargin: root.contentTop
        model: root.model
        navigator: root.navigator
        storageCardLast: !root.inWindowShell
    }

    OstrelTwoPane {
        id: panes
        visible: root.twoPanes
        anchors.fill: parent
        anchors.topMargin: root.contentTop
        split: ({kind: "leading", value: 360})
        leading: Rectangle {
            color: root.foldIsVirtual ? OstrelColor.scrim : "transparent"
            DownloadsList {
                anchors.fill: parent
                model: root.model
                showsMain: false
                storageCardFirst: true
            }
        }
        trailing: Item {
            DownloadsList {
                anchors.fill: parent
                anchors.topMargin: 8
                model: root.model
                navigator: root.navigator
                showsSwitch: false
                showsNotices: false
                showsEmptyLine: !root.emptyTextFloats
            }
            Text {
                anchors.centerIn: parent
                width: parent.width - 48
                visible: root.emptyTextFloats
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Nothing downloaded yet. Choose Download on the page of an album, playlist or artist, or in a track\u2019s menu.")
                textFormat: Text.PlainText
                font: OstrelFont.body
                color: OstrelColor.inkSecondary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
