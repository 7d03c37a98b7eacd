import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The page of one album artist over its ArtistModel, loaded when first shown: the hero (photo, name,
// "genre · albums"), the band (Shuffle as the disc, Radio, and the download control's slot) with the
// notice of the last start, the top tracks, and the albums with the span of their years. Before any
// detail the hero and band show the seed and the content waits, or shows the failure with "Try
// Again". A downloaded detail wins over the fetched one. The page actions are the heart and the more
// menu ("Play next", "Add to queue" of the whole artist).
//   model         the page's ArtistModel
//   navigator     the tab's navigator (albums open on it)
//   actions       the session's LibraryActions (the top tracks' menus)
//   queueActions  the session's QueueActions (the album cells' queue menus)
//   downloadControl  the download control (made by the downloads area with the artist's collection),
//                 whose item the band shows on its trailing side; none: no download item
Item {
    id: root
    // The page item whose chrome (the window's title and page actions) this page sets.
    property Item chromePage: root
    required property ArtistModel model
    property LibraryNavigator navigator: null
    property LibraryActions actions: null
    property QueueActions queueActions: null
    property Component downloadControl: null

    readonly property int loadState: model.loadState // 0 loading, 1 ready, 2 unreachable, 3 failed
    readonly property bool hasTopTracks: model.hasDetail && model.topTrackRows.count > 0
    // "albums", "nothing", "none", "waiting" or "failure".
    readonly property string contentCase: model.hasDetail
        ? (model.albumCount > 0 ? "albums" : hasTopTracks ? "none" : "nothing")
        : (loadState === 0 ? "waiting" : "failure")

    objectName: "artistScreen"
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "title"
        value: model.name
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "actions"
        value: pageActions
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "actionStyle"
        value: OstrelPageChrome.group
    }
    Component.onCompleted: model.reload()

    Component {
        id: pageActions
        Row {
            spacing: 4
            OstrelHeartButton {
                anchors.verticalCenter: parent.verticalCenter
                isOn: root.model.favourite
                onClicked: root.model.flipFavourite()
            }
            MoreMenu {
                anchors.verticalCenter: parent.verticalCenter
                inHead: false
                // The artist's one menu, through the page's model.
                menu: ArtistMenuItems {
                    handle: key => {
                        if (key === "playNext")
                            root.model.queueNext();
                        else if (key === "addToQueue")
                            root.model.queueAtEnd();
                        return true;
                    }
                }
            }
        }
    }

    Panes {
        anchors.fill: parent
        // The page starts under the window's toolbar band (the top safe inset); what it holds sees
        // no top inset of its own.
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        OstrelEnvironment.safeInsets: OstrelLayout.insets(0, root.OstrelEnvironment.safeInsets.leading,
                                                          root.OstrelEnvironment.safeInsets.bottom,
                                                          root.OstrelEnvironment.safeInsets.trailing)
        isSectioned: true
        head: OstrelHero {
            artwork: root.model.photo
            title: root.model.name
            detail: root.model.heroDetail
        }
        band: Column {
            OstrelActionBand {
                objectName: "artistBand"
                anchors.horizontalCenter: parent.horizontalCenter
                disc: ({id: "shuffle", symbol: "shuffle", label: "Shuffle"})
                leading: [{id: "radio", symbol: "dot.radiowaves.left.and.right", label: "Radio", isLit: false,
                           scale: 1}]
                // The download item of the downloads area's control, on the trailing side.
                trailing: downloadSlot.item && downloadSlot.item.item.id !== undefined ? [downloadSlot.item.item] : []
                onDiscClicked: root.model.playShuffled()
                onActionTriggered: id => {
                    if (id === "radio")
                        root.model.playRadio();
                    else if (downloadSlot.item && id === downloadSlot.item.item.id)
                        downloadSlot.item.triggered();
                }
                onActionConfirmed: id => {
                    if (downloadSlot.item && id === downloadSlot.item.item.id)
                        downloadSlot.item.confirmed();
                }
            }
            // The download control (made by the downloads area) is not drawn itself: the band draws its
            // item and hands it the clicks.
            Loader {
                id: downloadSlot
                objectName: "artistDownloadSlot"
                visible: false
                active: root.downloadControl !== null
                sourceComponent: root.downloadControl
            }
            PlainLine {
                objectName: "artistNotice"
                width: parent.width
                visible: root.model.notice !== ""
                text: root.model.notice
                isNotice: true
            }
        }
        lead: root.hasTopTracks ? topTracks : null
        content: Item {
            implicitHeight: contentLoader.item ? contentLoader.item.implicitHeight : 0
            Loader {
                id: contentLoader
                width: parent.width
                sourceComponent: root.contentCase === "albums" ? albums
                               : root.contentCase === "nothing" ? nothing
                               : root.contentCase === "waiting" ? waiting
                               : root.contentCase === "failure" ? failure
                               : null
            }
        }
    }

    // Parts the panes take in when they show them.
    Item {
        visible: false
            Column {
                id: topTracks
                spacing: 8
                OstrelSectionHeading {
                    x: 24
                    width: parent.width - 48
                    title: "Top tracks"
                }
                Repeater {
                    model: root.hasTopTracks ? root.model.topTrackRows : null
                    delegate: TrackRow {
                        required property int index
                        required property var form
                        objectName: "topTrack" + index
                        x: 24
                        width: parent.width - 48
                        track: form
                        lead: TrackLead.Cover
                        subtitle: form.albumTitle ?? ""
                        showsDuration: false
                        showsGoToAlbum: true
                        titleLineLimit: 2
                        pointerRow: false
                        actions: root.actions
                        navigator: root.navigator
                        onPlay: root.model.playFrom(index)
                    }
                }
            }
    }

    Component {
        id: albums
        Column {
            spacing: 16
            OstrelSectionHeading {
                x: 24
                width: parent.width - 48
                title: "Albums"
                detail: root.model.yearsText
            }
            // The artist's albums as cells (cover, then title and year centred under it), as many columns as
            // the width holds; one right-click catcher offers each cell's queue menu, and the Menu key or
            // Shift+F10 the focused cell's (the key comes up from the cell, which takes neither).
            Item {
                width: parent.width
                height: albumGrid.height
                Accessible.role: Accessible.List
                Accessible.name: "Albums"
                Keys.onPressed: event => {
                    if (event.key !== Qt.Key_Menu && !(event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))
                        return;
                    let cell = root.Window.activeFocusItem;
                    while (cell && cell.parent !== albumGrid)
                        cell = cell.parent;
                    event.accepted = cell !== null && albumMenu.openFor(cell);
                }
                Grid {
                    id: albumGrid
                    objectName: "artistAlbums"
                    readonly property real tileWidth: (width - 16 * (columns - 1)) / columns
                    x: 24
                    width: parent.width - 48
                    columns: LibraryLayout.gridColumns(OstrelEnvironment.fold, parent.width, false, OstrelEnvironment.scale)
                    columnSpacing: 16
                    rowSpacing: 16
                    bottomPadding: 16
                    Repeater {
                        model: root.model.albumRows
                        delegate: GridCell {
                            id: cell
                            required property var model
                            required property int index
                            width: albumGrid.tileWidth
                            title: cell.model.title
                            detail: cell.model.year === undefined || cell.model.year === null ? "" : String(cell.model.year)
                            alignment: Qt.AlignHCenter
                            picture: OstrelCover {
                                width: cell.width
                                height: cell.width
                                artwork: cell.model.artworkItem ? ({item: cell.model.artworkItem, tag: cell.model.artworkTag})
                                                                : null
                                title: cell.model.title
                            }
                            onActivated: LibraryLinks.open(root.navigator, root.model.albumRows, cell.index)
                        }
                    }
                }
                GridQueueMenu {
                    id: albumMenu
                    anchors.fill: albumGrid
                    view: albumGrid
                    queueActions: root.queueActions
                    navigator: root.navigator
                    reference: row => LibraryLinks.reference(root.model.albumRows, row)
                }
            }
        }
    }
    Component {
        id: nothing
        PlainLine {
            objectName: "artistNothing"
            text: "Nothing here yet."
        }
    }
    Component {
        id: waiting
        Waiting {}
    }
    Component {
        id: failure
        LoadFailure {
            loadState: root.loadState
            onRetry: root.model.reload()
        }
    }
}
