import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The Artists page of the sidebar and rail shells: the Artists and Albums columns across the top
// (their height dragged by the handle and kept by the model, at most half the page), below them the
// artist's album blocks in a track table under the artist's heading, the one chosen album's block,
// or the grid of album covers, and the status line at the bottom. Loads when shown.
Item {
    id: root
    required property ArtistsBrowserModel model
    property CompilationList compilations: null
    property LibraryNavigator navigator: null
    property QueueActions queueActions: null
    property LibraryActions actions: null

    readonly property bool isRail: OstrelEnvironment.shell === OstrelShell.rail

    objectName: "artistsBrowser"
    Component.onCompleted: {
        model.reload();
        Qt.callLater(root.tellArtist);
    }

    // A screen reader hears which artist the page arrived at (an album's artist link, "Go to artist"),
    // once, as soon as the artist's name is known: the keyboard lands on the page's first heading,
    // which names only the section. Choosing another artist in the column is read by the column.
    property bool _artistTold: false
    property bool _arrived: false
    function tellArtist() {
        if (!root._arrived) {
            // A page made without a chosen artist has none to tell.
            root._arrived = true;
            root._artistTold = root.model.selectionKind !== "artist";
        }
        if (root._artistTold || !root.visible || root.model.selectedArtistName === "")
            return;
        root._artistTold = true;
        OstrelAnnouncer.say(root.model.selectedArtistName);
    }
    Connections {
        target: root.model
        function onShownChanged() { Qt.callLater(root.tellArtist); }
    }

    ArtistsBrowserColumns {
        id: browserData
        model: root.model
        compilations: root.compilations
        coverSide: root.isRail ? 64 : 128
        gutter: root.isRail ? 104 : 168
        downloadedBytes: root.actions && root.actions.revision >= 0 && browserData.tracks
                         && browserData.tracks.revision >= 0
                         ? root.actions.downloadedBytes(browserData.tracks)
                         : undefined
    }

    OstrelColumnBrowser {
        id: browser
        objectName: "columnBrowser"
        width: root.width
        columns: browserData.columns
        storedHeight: root.model.browserHeight
        maxHeight: root.height / 2
        onSelect: (column, id) => browserData.choose(column, id)
        onHeightEdited: height => root.model.browserHeight = height
    }
    Item {
        id: pane
        anchors { left: parent.left; right: parent.right; top: browser.bottom; bottom: status.top }
        Loader {
            anchors.fill: parent
            sourceComponent: {
                if (root.model.artistsState !== "ready" && root.model.artistsState !== "loading"
                        && browserData.artistCount === 0)
                    return artistsFailure;
                if (root.model.selectionKind === "artist")
                    return artistPane;
                if (root.model.albumFilter !== "")
                    return soloPane;
                return gridPane;
            }
        }
    }
    OstrelStatusLine {
        id: status
        objectName: "statusLine"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: browserData.statusText !== ""
        height: visible ? implicitHeight : 0
        text: browserData.statusText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Component {
        id: artistsFailure
        Item {
            LoadFailure {
                width: parent.width
                loadState: root.model.artistsState
                onRetry: root.model.reload()
            }
        }
    }
    Component {
        id: artistPane
        Item {
            readonly property bool hasBlocks: browserData.tracks && browserData.tracks.count > 0
            Column {
                width: parent.width
                visible: !parent.hasBlocks
                Waiting {
                    width: parent.width
                    visible: root.model.blocksState === "loading" || root.model.artistsState === "loading"
                }
                PlainLine {
                    width: parent.width
                    visible: root.model.blocksState === "ready"
                    text: "Nothing here yet."
                    isNotice: false
                }
                LoadFailure {
                    width: parent.width
                    visible: root.model.blocksState === "unreachable" || root.model.blocksState === "failed"
                    loadState: root.model.blocksState
                    onRetry: root.model.reload()
                }
            }
            Column {
                id: artistContent
                anchors.fill: parent
                visible: parent.hasBlocks
                ArtistHeading {
                    id: heading
                    width: parent.width
                    visible: root.model.selectedArtistName !== ""
                    model: root.model
                    photo: browserData.artistPhoto
                }
                LoadFailure {
                    width: parent.width
                    visible: root.model.blocksState === "unreachable" || root.model.blocksState === "failed"
                    loadState: root.model.blocksState
                    onRetry: root.model.reload()
                }
                Loader {
                    width: parent.width - 24
                    height: artistContent.height - y
                    sourceComponent: trackTable
                }
            }
        }
    }
    Component {
        id: soloPane
        Item {
            readonly property bool hasBlocks: browserData.tracks && browserData.tracks.count > 0
            Column {
                width: parent.width
                visible: !parent.hasBlocks
                Waiting {
                    width: parent.width
                    visible: root.model.soloState === "loading"
                }
                PlainLine {
                    width: parent.width
                    visible: root.model.soloState === "ready"
                    text: "This album has no tracks."
                    isNotice: false
                }
                LoadFailure {
                    width: parent.width
                    visible: root.model.soloState === "unreachable" || root.model.soloState === "failed"
                    loadState: root.model.soloState
                    onRetry: root.model.retrySolo()
                }
            }
            Column {
                id: soloContent
                anchors.fill: parent
                visible: parent.hasBlocks
                LoadFailure {
                    width: parent.width
                    visible: root.model.soloState === "unreachable" || root.model.soloState === "failed"
                    loadState: root.model.soloState
                    onRetry: root.model.retrySolo()
                }
                Loader {
                    width: parent.width - 24
                    height: soloContent.height - y
                    sourceComponent: trackTable
                }
            }
        }
    }
    Component {
        id: gridPane
        Item {
            AlbumCoverGrid {
                anchors.fill: parent
                visible: browserData.shownAlbumCount > 0
                albums: root.model.shownAlbums
                queueActions: root.queueActions
                onChosen: albumID => root.model.chooseAlbum(albumID)
            }
            Column {
                width: parent.width
                visible: browserData.shownAlbumCount === 0
                Waiting {
                    width: parent.width
                    visible: root.model.albumsState === "loading"
                }
                PlainLine {
                    width: parent.width
                    visible: root.model.albumsState === "ready"
                    text: "No albums yet."
                    isNotice: false
                }
                LoadFailure {
                    width: parent.width
                    visible: root.model.albumsState === "unreachable" || root.model.albumsState === "failed"
                    loadState: root.model.albumsState
                    onRetry: root.model.reload()
                }
            }
        }
    }
    Component {
        id: trackTable
        ContextTrackTable {
            objectName: "artistTracks"
            tracks: browserData.tracks
            kind: "artist"
            defaultColumns: ["number", "title", "time", "plays", "favourite"]
            narrowColumns: ["number", "title", "time", "favourite"]
            blocks: browserData.blocks
            gutter: browserData.gutter
            actions: root.actions
            navigator: root.navigator
            playContextTitle: "Artists"
            showsGoToAlbum: true
            fitsRows: false
            playShownAction: (tracks, index) => browserData.playShown(tracks, index)
            // The album blocks' headings and covers, drawn by the table's rows.
            Component.onCompleted: {
                table.blockHeading = blockHeading;
                table.blockAccessory = blockCover;
            }
        }
    }
    Component {
        id: blockHeading
        ArtistBlockHeading {
            readonly property var info: browserData.revision >= 0 ? browserData.block(parent.blockIndex) : ({})
            title: info.title || ""
            isCompilation: !!info.isCompilation
            metas: info.metas || []
            gutter: browserData.gutter
            onOpen: browserData.openAlbum(parent.blockIndex, root.navigator)
        }
    }
    Component {
        id: blockCover
        OstrelCover {
            readonly property var info: browserData.revision >= 0 ? browserData.block(parent.blockIndex) : ({})
            artwork: info.artwork || null
            title: info.title || ""
        }
    }
}
