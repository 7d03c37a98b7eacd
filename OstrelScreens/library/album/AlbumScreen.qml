import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The page of one album, pushed for an album route: the head column (cover, titles, action band, head
// buttons) beside the album's track table when the page area is at least 720 wide (the pane hold's
// held decision during a live resize; the table up to 880 wide, the two centred in a wider page), else both in one scrolling column (where a long album's table
// scrolls itself, so only its rows in view are made); the status footer under
// either once tracks are shown. Loads the album each time the page is shown.
Item {
    id: root
    required property AlbumPage page
    property LibraryNavigator navigator: null
    // The album's download action (none: no download button).
    property DownloadAction downloadAction: null
    property LibraryActions actions: null
    // The page's own "Add to playlist…" request, shown by the presenter while set.
    property var addRequest: null

    readonly property AlbumModel model: page.model
    readonly property bool isRail: OstrelEnvironment.shell === OstrelShell.rail
    readonly property bool pinned: {
        const hold = OstrelEnvironment.paneHold;
        return hold ? hold.decidePinned(width) : width >= 720;
    }
    readonly property var defaultColumns: page.severalArtists
        ? ["number", "title", "artist", "time", "plays", "favourite"]
        : ["number", "title", "time", "plays", "favourite"]
    readonly property var narrowColumns: page.severalArtists ? null : ["number", "title", "time", "favourite"]
    // In one column, an album of at most this many tracks shows them all in the page's scroll.
    readonly property int fittedRowLimit: 250

    function addToPlaylist() {
        if (root.page.canAddToPlaylist)
            root.addRequest = presenter.makeRequest(root.page.tracks, root.page.title);
    }

    objectName: "albumScreen"
    // A screen reader hears the album's download start, end or fail ("Downloading <album>", "<album>
    // downloaded", with the reason when it stops), once, whichever layout shows the download button.
    Connections {
        target: root.downloadAction
        function onAnnouncement(text) { OstrelAnnouncer.say(text); }
    }
    onVisibleChanged: if (visible) root.model.reload()
    Component.onCompleted: root.model.reload()

    Item {
        id: area
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top }
        // The page starts under the window's toolbar band (the top safe inset); what it holds sees
        // no top inset of its own.
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        OstrelEnvironment.safeInsets: OstrelLayout.insets(0, root.OstrelEnvironment.safeInsets.leading,
                                                          root.OstrelEnvironment.safeInsets.bottom,
                                                          root.OstrelEnvironment.safeInsets.trailing)

        // Two columns: the head column beside the table, as wide as the page allows (to a measure)
        // and centred in a wider page; mirrored, the head column stands at the trailing side.
        readonly property real pinnedStart: LibraryLayout.pinnedStart(area.width)
        readonly property real tableWidth: LibraryLayout.pinnedTableWidth(area.width)
        readonly property bool mirrored: LayoutMirroring.enabled
        Flickable {
            id: headScroll
            visible: root.pinned
            x: area.mirrored ? area.width - area.pinnedStart - width : area.pinnedStart
            width: 280
            height: area.height
            contentHeight: headColumn.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            AlbumHeadColumn {
                id: headColumn
                width: 280
                page: root.page
                navigator: root.navigator
                downloadAction: root.downloadAction
                onAddToPlaylist: root.addToPlaylist()
            }
        }
        Loader {
            id: pinnedContent
            active: root.pinned
            x: area.mirrored ? area.width - area.pinnedStart - 280 - 4 - width : area.pinnedStart + 280 + 4
            y: 20
            width: area.tableWidth
            height: area.height - 20
            sourceComponent: content
            property bool fitsRows: false
        }

        // One column: the head column over the table, scrolling as one.
        Flickable {
            id: stacked
            visible: !root.pinned
            anchors.fill: parent
            contentHeight: stackedColumn.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: stackedColumn
                width: stacked.width
                Loader {
                    active: !root.pinned
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(stacked.width, 480)
                    sourceComponent: AlbumHeadColumn {
                        page: root.page
                        navigator: root.navigator
                        downloadAction: root.downloadAction
                        onAddToPlaylist: root.addToPlaylist()
                    }
                }
                // As tall as its rows for an ordinary album; a longer one would make every row at
                // once, so its table fills the view and scrolls itself once the head is scrolled away.
                Loader {
                    active: !root.pinned
                    x: 24
                    width: stacked.width - 48
                    height: fitsRows ? undefined : stacked.height - 16
                    sourceComponent: content
                    property bool fitsRows: root.page.trackCount <= root.fittedRowLimit
                }
            }
        }
    }
    OstrelStatusLine {
        id: footer
        objectName: "statusLine"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: root.page.trackCount > 0
        height: visible ? implicitHeight : 0
        text: root.page.statusText
    }

    AddToPlaylistPresenter {
        id: presenter
        request: root.addRequest
        actions: root.actions
        onClosed: root.addRequest = null
    }

    // The tracks, or what stands in their place while there are none.
    Component {
        id: content
        Item {
            id: contentRoot
            readonly property bool fits: parent ? parent.fitsRows : false
            implicitHeight: root.page.trackCount > 0 ? (fits ? table.implicitHeight : 400) : stateView.implicitHeight
            height: fits ? implicitHeight : (parent ? parent.height : 0)
            Column {
                id: stateView
                width: parent.width
                visible: root.page.trackCount === 0
                Waiting {
                    width: parent.width
                    visible: !root.page.hasDetail && root.model.loadState === 0
                }
                LoadFailure {
                    width: parent.width
                    visible: !root.page.hasDetail && root.model.loadState >= 2
                    loadState: root.model.loadState
                    onRetry: root.model.reload()
                }
                PlainLine {
                    width: parent.width
                    visible: root.page.hasDetail
                    text: "This album has no tracks."
                    isNotice: false
                }
            }
            ContextTrackTable {
                id: table
                objectName: "albumTracks"
                visible: root.page.trackCount > 0
                width: parent.width
                height: contentRoot.fits ? implicitHeight : parent.height
                tracks: root.page.tracks
                kind: "album"
                defaultColumns: root.defaultColumns
                narrowColumns: root.narrowColumns
                discSections: true
                actions: root.actions
                navigator: root.navigator
                playContextTitle: root.page.title
                showsGoToAlbum: false
                fitsRows: contentRoot.fits
                playShownAction: (tracks, index) => root.page.playShown(tracks, index)
            }
        }
    }
}
