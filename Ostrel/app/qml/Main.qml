import QtQuick
import QtQuick.Controls
import Ostrel.Screens
import Ostrel.UI

// The application's single window: its menus and shortcuts over the window root, which shows the
// sign-in flow or the signed-in session.
ApplicationWindow {
    id: window

    // The composition root, the update checker and the window's sign-in model (set by the entry point).
    required property QtObject appModel
    required property QtObject updates
    required property SignInModel signIn

    title: "Ostrel"
    width: 1100
    height: 760
    minimumWidth: 480
    minimumHeight: 640
    visible: true
    color: "#141416"

    // The menus follow the menu state's snapshot of the session: with no session every item of View
    // and Playback is off. Play/Pause (Space), Previous and Next (Ctrl+Left/Right) yield to typing.
    readonly property OstrelMenuState menu: appModel.menu

    function showWindow() {
        window.show();
        window.raise();
        window.requestActivate();
    }
    function selectTab(tab) {
        showWindow();
        menu.select(tab);
    }

    menuBar: MenuBar {
        Menu {
            title: "Ostrel"
            MenuItem {
                objectName: "settingsItem"
                text: "Settings…"
                enabled: window.menu.enablesSessionItems
                onTriggered: window.selectTab("settings")
            }
            MenuItem {
                objectName: "checkForUpdates"
                text: "Check for Updates…"
                enabled: window.updates.canCheckForUpdates
                onTriggered: window.updates.checkForUpdates()
            }
            MenuSeparator {}
            MenuItem {
                text: "Quit"
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: "File"
            MenuItem {
                text: "Close"
                onTriggered: window.close()
            }
        }
        Menu {
            title: "View"
            Repeater {
                model: window.tabItems
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    enabled: window.menu.enablesSessionItems
                    onTriggered: window.selectTab(modelData.tab)
                }
            }
            MenuSeparator {}
            MenuItem {
                objectName: "nowPlayingItem"
                text: "Now Playing"
                enabled: window.menu.enablesNowPlaying
                onTriggered: window.toggleNowPlaying()
            }
            MenuItem {
                objectName: "searchItem"
                text: "Search…"
                enabled: window.menu.enablesSessionItems
                onTriggered: window.showSearch()
            }
        }
        Menu {
            title: "Playback"
            MenuItem {
                objectName: "playItem"
                text: window.menu.isPlaying ? "Pause" : "Play"
                enabled: window.menu.enablesPlayPause
                onTriggered: window.menu.playPause()
            }
            MenuItem {
                text: "Previous"
                enabled: window.menu.enablesPrevious
                onTriggered: window.menu.previous()
            }
            MenuItem {
                text: "Next"
                enabled: window.menu.enablesNext
                onTriggered: window.menu.next()
            }
            MenuSeparator {}
            MenuItem {
                text: "Shuffle"
                checkable: true
                checked: window.menu.isShuffled
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.toggleShuffle()
            }
            Menu {
                title: "Repeat"
                enabled: window.menu.enablesTrackItems
                Repeater {
                    model: [{title: "Off", mode: "off"}, {title: "All", mode: "all"}, {title: "One", mode: "one"}]
                    delegate: MenuItem {
                        required property var modelData
                        text: modelData.title
                        checkable: true
                        checked: window.menu.repeatMode === modelData.mode
                        onTriggered: window.menu.setRepeat(modelData.mode)
                    }
                }
            }
            MenuItem {
                text: "Next Repeat Mode"
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.cycleRepeat()
            }
            MenuSeparator {}
            MenuItem {
                text: "Favourite"
                checkable: true
                checked: window.menu.isFavourite
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.toggleFavourite()
            }
            MenuItem {
                text: "Start Radio"
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.startRadio()
            }
        }
    }

    // The tab items of View, with Ctrl and their place in this list as shortcut.
    readonly property var tabItems: [{title: "Home", tab: "home"}, {title: "Library", tab: "library"},
                                     {title: "Search", tab: "search"}, {title: "Downloads", tab: "downloads"},
                                     {title: "Settings", tab: "settings"}]

    function toggleNowPlaying() {
        showWindow();
        menu.toggleNowPlaying();
    }
    function showSearch() {
        showWindow();
        menu.showSearch();
    }

    MenuShortcuts {
        menu: window.menu
        tabs: window.tabItems.map(item => item.tab)
        onSelectTab: tab => window.selectTab(tab)
        onToggleNowPlaying: window.toggleNowPlaying()
        onShowSearch: window.showSearch()
    }

    // Until the keyring was read, the window shows only its ground: it does not offer sign-in to
    // someone who is signed in.
    RootScreen {
        objectName: "rootScreen"
        anchors.fill: parent
        visible: window.appModel.loaded
        focus: true
        store: window.appModel.store
        session: window.appModel.session
        signIn: window.signIn
        splashPlays: window.appModel.splashPlays
        // Every cover inside loads through the signed-in session's artwork images.
        OstrelEnvironment.artworkLoader: window.appModel.session ? window.appModel.session.artwork : null
        // Every track table inside keeps its column layout in the signed-in session's store.
        OstrelEnvironment.columnLayouts: window.appModel.session ? window.appModel.session.columnLayouts : null
    }
}
