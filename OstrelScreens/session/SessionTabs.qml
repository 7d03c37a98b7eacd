import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The signed-in window: the window shell with its five tabs (Home, Library with its sections and their
// counts, Search, Downloads, Settings), the sidebar's search field and playlists, each tab's content
// and stack (TabContent), the "New playlist" dialog, the library edits' notice and the Now Playing page
// over everything while it is open. It tells the session whether a text field is being edited.
// Now Playing is modal: while it is open the shell under it is hidden (out of the focus chain and the
// accessibility tree) and the keyboard is in Now Playing; closing it gives the keyboard back to the page.
// A modal sheet or dialog (ModalCover) does the same to what it covers, which stays in sight as a
// still picture of itself under the sheet's dim.
FocusScope {
    id: root
    required property SessionModel session
    // Whether a sheet covers the window and its picture stands in for what is under it.
    property bool coverShown: false
    // The shown page's title, for the window's title bar.
    readonly property string pageTitle: shell.pageTitle

    function followCover() {
        if (!ModalCover.covering) {
            const wasShown = root.coverShown;
            root.coverShown = false;
            coverShot.source = "";
            if (wasShown) {
                const opener = root.coverOpener;
                root.coverOpener = null;
                if (opener && opener.visible)
                    opener.forceActiveFocus(Qt.OtherFocusReason);
                else if (root.session.nowPlaying.isOpen)
                    nowPlaying.forceActiveFocus(Qt.OtherFocusReason);
                else
                    Qt.callLater(shell.focusPage);
            }
            return;
        }
        if (root.coverShown)
            return;
        root.coverOpener = root.coverFocus;
        const under = root.session.nowPlaying.isOpen ? nowPlaying : shell;
        const grabbing = under.grabToImage(result => {
            if (!ModalCover.covering)
                return;
            coverShot.source = result.url;
            root.coverShown = true;
        });
        if (!grabbing)
            root.coverShown = true; // nothing to picture (no window shown): hidden all the same
    }

    Connections {
        target: ModalCover
        function onCoveringChanged() { root.followCover(); }
    }
    // The control that had the keyboard under the sheet before the sheet took it.
    property Item coverOpener: null
    property Item coverFocus: null
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (item && !ModalCover.covering && (root.holds(shell, item) || root.holds(nowPlaying, item)))
                root.coverFocus = item;
        }
    }
    function holds(outer, item) {
        for (let at = item; at; at = at.parent) {
            if (at === outer)
                return true;
        }
        return false;
    }

    Image {
        id: coverShot
        objectName: "coverShot"
        anchors.fill: parent
        visible: root.coverShown
        cache: false
        Accessible.ignored: true
    }

    readonly property var sectionIds: ["artists", "albums", "compilations", "soundtracks", "playlists", "genres",
                                       "folders", "favourites"]
    readonly property var sectionSymbols: ["music.mic", "square.stack", "rectangle.stack", "film", "music.note.list",
                                           "guitars", "folder", "heart"]
    // The sections as the sidebar and the rail's section list show them, rebuilt with every count.
    readonly property var sections: sectionIds.map((id, index) => ({
        id: id,
        title: id.charAt(0).toUpperCase() + id.slice(1),
        symbol: sectionSymbols[index],
        count: root.countOf(id)
    }))
    readonly property var tabs: [
        {id: "home", title: "Home", symbol: "house", role: OstrelTabRole.main, children: []},
        {id: "library", title: "Library", symbol: "music.note.list", role: OstrelTabRole.main, children: sections},
        {id: "search", title: "Search", symbol: "magnifyingglass", role: OstrelTabRole.search, children: []},
        {id: "downloads", title: "Downloads", symbol: "arrow.down.circle", role: OstrelTabRole.foot, children: []},
        {id: "settings", title: "Settings", symbol: "gearshape", role: OstrelTabRole.foot, children: []}
    ]

    // The count a section shows; undefined while the counts are not loaded.
    function countOf(section) {
        const library = root.session.library;
        const label = library.revision >= 0 ? library.countLabelOf(section) : "";
        return label !== "" ? label : undefined;
    }

    OstrelTabs {
        id: shell
        objectName: "shell"
        anchors.fill: parent
        visible: !root.session.nowPlaying.isOpen && !root.coverShown
        focus: true
        tabs: root.tabs
        selectedChild: root.session.libraryNavigator.selected
        hasSearch: true
        playlists: root.session.playlistItems
        selectedPlaylist: root.session.selectedPlaylistID !== "" ? root.session.selectedPlaylistID : undefined
        playlistsHeading: "playlists"
        // The player of the toolbar band; the shell tells it whether the sidebar shows.
        toolbar: Component {
            PlayerToolbarBar {
                session: root.session
                washPalette: root.session.wash.palette
            }
        }
        page: Component {
            TabContent {
                session: root.session
                sections: root.sections
            }
        }

        onSelectionChanged: {
            if (selection !== undefined && selection !== root.session.tab)
                root.session.tab = selection;
        }
        onSearchFocusRequestChanged: {
            if (!searchFocusRequest)
                root.session.searchFocusRequest = false;
        }
        onSearchTextChanged: {
            if (searchText !== root.session.searchText)
                root.session.searchText = searchText;
        }
        onChild: (tabId, childId) => root.session.showCategoryNamed(childId)
        onOpenPlaylist: playlistId => root.session.openPlaylistNamed(playlistId)
        onNewPlaylist: naming.ask()
        onTracksDropped: (ids, playlistId) => root.session.dropTracks(ids, playlistId)
        onAppeared: root.session.windowShown()
    }
    Binding {
        target: shell
        property: "selection"
        value: root.session.tab
    }
    Binding {
        target: shell
        property: "searchText"
        value: root.session.searchText
    }
    // Every Ctrl+F asks again: the shell clears its copy once it has focused the field, which would end a
    // plain binding after the first request.
    Binding {
        target: shell
        property: "searchFocusRequest"
        value: root.session.searchFocusRequest
    }
    // Whether the window shows the rail, kept from the start whatever tab is shown: the session shows
    // an artist by it (in the browser beside the sidebar, as a page beside the rail).
    Binding {
        target: root.session.libraryNavigator
        property: "isRail"
        value: shell.frame.shell === OstrelShell.rail
    }
    // Letters typed while Now Playing covers the window select nothing in the lists under it.
    Binding {
        target: TypeSelectCenter
        property: "paused"
        value: root.session.nowPlaying.isOpen
    }

    // Typing in any field of the window: the menus' Space and Ctrl+Left/Right yield to it.
    TypingWatch {
        onIsTypingChanged: root.session.isTextEditing = isTyping
    }
    Component.onDestruction: root.session.isTextEditing = false

    EditNotice {
        edits: root.session.edits
    }

    NewPlaylistDialog {
        id: naming
        objectName: "newPlaylistDialog"
        onCreate: name => root.session.createPlaylist(name)
    }

    // What had the keyboard when Now Playing or a sheet opened (the control that opened it): it has the
    // keyboard again when they close, else the page has it.
    property Item opener: null
    function focusOpener() {
        const opener = root.opener;
        root.opener = null;
        if (opener && opener.visible && !root.session.nowPlaying.isOpen)
            opener.forceActiveFocus(Qt.OtherFocusReason);
        else
            shell.focusPage();
    }

    Connections {
        target: root.session.nowPlaying
        function onIsOpenChanged() {
            if (root.session.nowPlaying.isOpen) {
                root.opener = root.Window.activeFocusItem;
                nowPlaying.make();
                nowPlaying.forceActiveFocus(Qt.OtherFocusReason);
            } else {
                Qt.callLater(root.focusOpener);
            }
        }
    }

    // Back and forward in the shown tab: Alt+Left and Alt+Right, the keyboard's Back and Forward keys and
    // the mouse's back and forward buttons, as the back button does; not while something covers the page.
    readonly property LibraryNavigator shownNavigator: root.session.tab === "home" ? root.session.homeNavigator
                                                     : root.session.tab === "library" ? root.session.libraryNavigator
                                                     : root.session.tab === "search" ? root.session.searchNavigator
                                                     : root.session.tab === "downloads" ? root.session.downloadsNavigator
                                                     : null
    readonly property bool pageUncovered: shell.visible
    function goBack() {
        if (root.pageUncovered)
            shell.goBack();
    }
    function goForward() {
        if (root.pageUncovered && root.shownNavigator)
            root.shownNavigator.goForward();
    }
    Shortcut {
        objectName: "backShortcut"
        sequences: [StandardKey.Back, "Back"]
        enabled: root.pageUncovered
        onActivated: root.goBack()
    }
    Shortcut {
        objectName: "forwardShortcut"
        sequences: [StandardKey.Forward, "Forward"]
        enabled: root.pageUncovered
        onActivated: root.goForward()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton | Qt.ForwardButton
        onTapped: (point, button) => button === Qt.ForwardButton ? root.goForward() : root.goBack()
    }

    // What is made by URL later (the other tabs' pages, the pages pushed on a tab, Now Playing) compiles
    // in the background once Home is up, so that the first of each opens without compiling.
    property var laterScreens: []
    Timer {
        interval: 1000
        running: true
        onTriggered: {
            const addresses = ["../library/categories/CategoryRoot.qml", "../library/categories/LibraryRoot.qml",
                               "../library/search/SearchScreen.qml", "../downloads/DownloadsPage.qml",
                               "../settings/SettingsRoot.qml", "RoutePage.qml", "../nowplaying/NowPlayingScreen.qml"];
            root.laterScreens = addresses.map(address => Qt.createComponent(Qt.resolvedUrl(address),
                                                                            Component.Asynchronous));
        }
    }

    // Now Playing is made by URL when it first opens and kept from then on: the session's screens are
    // neither compiled nor built with it, so Home shows sooner.
    Loader {
        id: nowPlaying
        objectName: "nowPlayingLoader"
        anchors.fill: parent
        visible: root.session.nowPlaying.isOpen && !root.coverShown

        function make() {
            if (status === Loader.Null)
                setSource(Qt.resolvedUrl("../nowplaying/NowPlayingScreen.qml"),
                          {objectName: "nowPlaying", focus: true, session: root.session, playOn: playOnButton});
        }
        Component.onCompleted: if (root.session.nowPlaying.isOpen) make()
    }
    Component {
        id: playOnButton
        PlayOnButton {
            session: root.session
            isMini: false
            washPalette: root.session.wash.palette
        }
    }
    // A new track, told to a screen reader once, whatever is open.
    TrackAnnouncement {
        objectName: "trackAnnouncement"
        player: root.session.player
    }
}
