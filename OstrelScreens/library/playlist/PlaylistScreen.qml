import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The page of one server playlist over its PlaylistModel; the editor (PlaylistEditPage) in its place
// while the model is editing. Sidebar and rail: a head of the cover (128, 112 on the rail), the name
// with its songs line, Shuffle, the play disc (Play, Pause or Resume by the play state) and Radio, the
// download slot and the page menu ("Play next", "Add to queue", "Edit Playlist…", "Rename…", "Delete
// playlist"); the notice; the track table (reorder and remove only while the entries can be edited);
// the status line. Tabs: the frame of panes with the cover head, the band and track rows.
// The page loads when shown and, on the desktop shells, again when the playlist's entries change
// elsewhere (deferred while an edit is in flight, then run once); a confirmed delete that the server
// took emits dismissed().
//   model       the page's PlaylistModel
//   navigator   the tab's navigator
//   actions     the session's LibraryActions
//   edits       the account's LibraryEdits (entries revisions)
Item {
    id: root
    // The page item whose chrome (the window's title and page actions) this page sets.
    property Item chromePage: root
    required property PlaylistModel model
    property LibraryNavigator navigator: null
    property LibraryActions actions: null
    property LibraryEdits edits: null
    // The download control of the head (the downloads area provides it); none: an empty slot.
    property Component downloadControl: null
    signal dismissed()

    readonly property int shell: OstrelEnvironment.shell
    readonly property bool desktop: shell !== OstrelShell.tabs
    readonly property int loadState: model.loadState // 0 loading, 1 ready, 2 unreachable, 3 failed
    readonly property var playItem: model.playState === 1 ? {id: "play", symbol: "pause.fill", label: "Pause"}
                                  : model.playState === 2 ? {id: "play", symbol: "play.fill", label: "Resume"}
                                  : {id: "play", symbol: "play.fill", label: "Play"}
    readonly property bool menuEditsOffered: model.canEdit && !model.isChanging
    property bool pendingReload: false
    readonly property int reloadKey: desktop && edits ? (edits.revision, edits.entriesRevisionOf(model.playlistID)) : 0

    objectName: "playlistScreen"
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "title"
        value: model.name
    }

    function load() {
        if (root.desktop && root.model.isChanging) {
            root.pendingReload = true;
            return;
        }
        root.model.loadForPage(root.desktop);
    }
    Component.onCompleted: load()
    onReloadKeyChanged: load()
    Connections {
        target: root.model
        function onIsChangingChanged() {
            if (!root.model.isChanging && root.pendingReload && root.desktop) {
                root.pendingReload = false;
                root.model.loadForPage(true);
            }
        }
        function onDeleted(ok) {
            if (ok)
                root.dismissed();
        }
    }

    // What the menu's entries do here: "playNext", "addToQueue", and the editing entries' "edit", "rename"
    // and "delete" (also asked of a page opened from a tile's menu: `openAction`, run once the playlist
    // can be edited). True when taken.
    readonly property var actionOf: ({editPlaylist: "edit", renamePlaylist: "rename", deletePlaylist: "delete"})
    property string openAction: ""
    function runAction(action) {
        switch (action) {
        case "playNext": root.model.queueNext(); return true;
        case "addToQueue": root.model.queueAtEnd(); return true;
        case "edit": if (root.menuEditsOffered) root.model.startEditing(); return true;
        case "rename": if (root.menuEditsOffered) renameDialog.ask(); return true;
        case "delete": if (root.menuEditsOffered) deleteDialog.open(); return true;
        }
        return false;
    }
    function runOpenAction() {
        if (root.openAction === "" || !root.menuEditsOffered || !root.desktop)
            return;
        const action = root.openAction;
        root.openAction = "";
        root.runAction(action);
    }
    onMenuEditsOfferedChanged: Qt.callLater(runOpenAction)
    onOpenActionChanged: Qt.callLater(runOpenAction)

    PlaylistRenameDialog {
        id: renameDialog
        objectName: "renameDialog"
        model: root.model
    }
    PlaylistDeleteDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        name: root.model.name
        onConfirmed: root.model.deleteFromServer()
    }

    Loader {
        anchors.fill: parent
        // The page starts under the window's toolbar band (the top safe inset); what it holds sees
        // no top inset of its own.
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        OstrelEnvironment.safeInsets: OstrelLayout.insets(0, root.OstrelEnvironment.safeInsets.leading,
                                                          root.OstrelEnvironment.safeInsets.bottom,
                                                          root.OstrelEnvironment.safeInsets.trailing)
        sourceComponent: root.model.isEditing ? editPage : root.desktop ? desktopPage : tabsPage
    }

    Component {
        id: editPage
        PlaylistEditPage {
            model: root.model
            onDismissed: root.dismissed()
        }
    }

    Component {
        id: desktopPage
        Column {
            Row {
                x: 24
                width: parent.width - 48
                topPadding: root.shell === OstrelShell.rail ? 2 : 20
                bottomPadding: 16
                spacing: 16
                // The cover, square, over its shadow (8 down, softened over 14 points in rings: no blur
                // under the software renderer).
                Item {
                    readonly property real side: root.shell === OstrelShell.rail ? 112 : 128
                    anchors.verticalCenter: parent.verticalCenter
                    width: side
                    height: side
                    Repeater {
                        model: 7
                        Rectangle {
                            required property int index
                            readonly property real spread: 2 * (index + 1)
                            x: -spread
                            y: 8 - spread
                            width: parent.width + 2 * spread
                            height: parent.height + 2 * spread
                            radius: 8 + spread
                            color: OstrelColor.shadow
                            opacity: 0.09
                        }
                    }
                    OstrelCover {
                        objectName: "playlistCover"
                        anchors.fill: parent
                        artwork: LibraryLayout.coverArtwork(root.model.artwork)
                        title: root.model.name
                    }
                }
                Column {
                    width: parent.width - (root.shell === OstrelShell.rail ? 112 : 128) - 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Column {
                        width: parent.width
                        spacing: 2
                        Text {
                            objectName: "playlistTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: root.model.name
                            textFormat: Text.PlainText
                            font: OstrelFont.pageTitle
                            color: OstrelColor.ink
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Text {
                            readonly property string line: root.loadState === 1
                                ? OstrelStatusText.line(root.model.entryCount, root.model.knownSeconds)
                                : root.model.seedTrackCount !== undefined
                                  ? OstrelStatusText.line(root.model.seedTrackCount, root.model.seedDuration) : ""
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            visible: line !== ""
                            text: line
                            textFormat: Text.PlainText
                            font: OstrelFont.small
                            color: OstrelColor.inkSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    Row {
                        width: parent.width
                        Row {
                            id: buttons
                            spacing: 6
                            OstrelQuietActionButton {
                                anchors.verticalCenter: parent.verticalCenter
                                item: ({id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1})
                                onTriggered: root.model.playShuffled()
                            }
                            OstrelPlayDisc {
                                objectName: "playlistPlay"
                                symbol: root.playItem.symbol
                                label: root.playItem.label
                                size: 48
                                // What the disc plays, for assistive technology.
                                Accessible.description: root.model.name
                                onClicked: root.model.togglePlayback()
                            }
                            OstrelQuietActionButton {
                                anchors.verticalCenter: parent.verticalCenter
                                item: ({id: "radio", symbol: "dot.radiowaves.left.and.right", label: "Radio",
                                        isLit: false, scale: 1})
                                onTriggered: root.model.playRadio()
                            }
                        }
                        Item {
                            width: Math.max(16, parent.width - buttons.width - download.width - menu.width)
                            height: 1
                        }
                        Loader {
                            id: download
                            anchors.verticalCenter: parent.verticalCenter
                            active: root.downloadControl !== null
                            sourceComponent: root.downloadControl
                        }
                        MoreMenu {
                            id: menu
                            objectName: "playlistMenu"
                            anchors.verticalCenter: parent.verticalCenter
                            inHead: true
                            // The playlist's one menu, over the page's model and its dialogs.
                            menu: PlaylistMenuItems {
                                canEdit: root.menuEditsOffered
                                handle: key => root.runAction(root.actionOf[key] ?? key)
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        visible: root.model.notice !== ""
                        text: root.model.notice
                        textFormat: Text.PlainText
                        font: OstrelFont.subheadline
                        color: OstrelColor.highlight
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            Item {
                id: body
                width: parent.width
                height: parent.height - y - (footer.visible ? footer.height : 0)
                ContextTrackTable {
                    objectName: "playlistTable"
                    x: 24
                    width: parent.width - 48
                    height: parent.height
                    visible: root.loadState === 1 && root.model.entryCount > 0
                    tracks: root.model.trackRows
                    kind: "playlist"
                    defaultColumns: root.shell === OstrelShell.rail
                                    ? ["number", "title", "artist", "time", "favourite"]
                                    : ["number", "title", "artist", "album", "time", "plays", "favourite"]
                    actions: root.actions
                    navigator: root.navigator
                    playContextTitle: root.model.name
                    playShownAction: (tracks, index) => root.model.playShown(tracks, index)
                    showsGoToAlbum: true
                    fitsRows: false
                    removeAction: root.model.canEditEntries ? (offsets => root.model.removeRows(offsets)) : null
                    moveAction: root.model.canEditEntries
                                ? ((offsets, destination) => root.model.moveRows(offsets, destination)) : null
                }
                PlainLine {
                    objectName: "playlistEmpty"
                    width: parent.width
                    visible: root.loadState === 1 && root.model.entryCount === 0
                    text: "This playlist is empty."
                }
                Waiting {
                    width: parent.width
                    visible: root.loadState === 0
                }
                LoadFailure {
                    width: parent.width
                    loadState: root.loadState
                    onRetry: root.model.reload()
                }
            }
            DownloadStatusLine {
                id: footer
                width: parent.width
                visible: root.loadState === 1 && root.model.entryCount > 0
                actions: root.actions
                tracks: root.model.trackRows
                songs: root.model.entryCount
                duration: root.model.knownSeconds
                readonly property var counts: (root.actions ? root.actions.revision : 0, root.model.downloadingCounts())
                downloadingDone: counts.length === 2 ? counts[0] : undefined
                downloadingTotal: counts.length === 2 ? counts[1] : undefined
            }
        }
    }

    Component {
        id: tabsPage
        Item {
            Panes {
                id: panes
                anchors.fill: parent
                isSectioned: false
                head: CoverHead {
                    artwork: root.model.artwork
                    title: root.model.name
                    info: Component {
                        Column {
                            property int alignment: Qt.AlignHCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                horizontalAlignment: parent.alignment === Qt.AlignLeft ? Text.AlignLeft
                                                                                       : Text.AlignHCenter
                                text: root.model.name
                                textFormat: Text.PlainText
                                font: OstrelFont.paneTitle
                                color: OstrelColor.ink
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Text {
                                width: parent.width
                                visible: text !== ""
                                horizontalAlignment: parent.alignment === Qt.AlignLeft ? Text.AlignLeft
                                                                                       : Text.AlignHCenter
                                text: root.model.subtitle
                                textFormat: Text.PlainText
                                font: OstrelFont.subheadline
                                color: OstrelColor.inkSecondary
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                }
                band: Column {
                    OstrelActionBand {
                        anchors.horizontalCenter: parent.horizontalCenter
                        disc: root.playItem
                        leading: [{id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1}]
                        trailing: [{id: "radio", symbol: "dot.radiowaves.left.and.right", label: "Radio",
                                    isLit: false, scale: 1}]
                        onDiscClicked: root.model.togglePlayback()
                        onActionTriggered: id => id === "shuffle" ? root.model.playShuffled() : root.model.playRadio()
                    }
                    PlainLine {
                        width: parent.width
                        visible: root.model.notice !== ""
                        text: root.model.notice
                        isNotice: true
                    }
                }
                content: Item {
                    implicitHeight: root.loadState === 1 && root.model.entryCount > 0 ? rows.implicitHeight
                                  : stateColumn.implicitHeight
                    Column {
                        id: rows
                        x: 24
                        width: parent.width - 48
                        topPadding: 16
                        bottomPadding: 16
                        visible: root.loadState === 1 && root.model.entryCount > 0
                        Repeater {
                            model: root.model.trackRows
                            delegate: TrackRow {
                                required property int index
                                required property var form
                                width: rows.width
                                track: form
                                lead: TrackLead.Cover
                                subtitle: form.artist ?? ""
                                showsDuration: false
                                showsGoToAlbum: true
                                titleLineLimit: 2
                                pointerRow: true
                                actions: root.actions
                                navigator: root.navigator
                                onPlay: root.model.playFrom(index)
                            }
                        }
                    }
                    Column {
                        id: stateColumn
                        width: parent.width
                        PlainLine {
                            width: parent.width
                            visible: root.loadState === 1 && root.model.entryCount === 0
                            text: "This playlist is empty."
                        }
                        Waiting {
                            width: parent.width
                            visible: root.loadState === 0
                        }
                        LoadFailure {
                            width: parent.width
                            loadState: root.loadState
                            onRetry: root.model.reload()
                        }
                    }
                }
            }
        }
    }
}
