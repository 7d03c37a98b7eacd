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
    // Set by the entry point once the first frame has gone to the renderer: the session's screens are built
    // after it.
    property bool firstFrameShown: false

    // The title bar names the shown page: "Albums — Ostrel"; "Ostrel" while no page has a title.
    title: rootScreen.pageTitle !== "" ? rootScreen.pageTitle + " \u2014 Ostrel" : "Ostrel"
    width: 1100
    height: 760
    minimumWidth: 480
    minimumHeight: 640
    visible: true
    color: "#141416"
    // In a right-to-left language (or started with -reverse) the whole window mirrors: the menu bar, the
    // screens and the pop-ups, menus and dialogs over them (the window's overlay); the transport and the
    // progress bars keep their direction, as media controls do.
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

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

    // A menu entry with its shortcut at its trailing end (also its accessible description), and its
    // check mark while `checked` when it is `checkable`. The check mark and a sub-menu's arrow are
    // symbols of the icon font: the style's own are images whose textures the software renderer keeps
    // past the window when a menu of the bar has shown them (reported leaked at exit).
    component ShortcutItem: MenuItem {
        id: entry
        property string shortcut: ""
        // A toggle's state (Shuffle, a Repeat mode, Favourite): the entry is checkable and shows it, also
        // after a click, which toggles the entry's own mark before the state follows.
        property var isOn: undefined
        checkable: isOn !== undefined
        checked: isOn === true
        onToggled: checked = Qt.binding(() => entry.isOn === true)
        Accessible.description: shortcut
        Accessible.checkable: checkable
        Accessible.checked: checked
        indicator: OstrelSymbol {
            x: entry.mirrored ? entry.width - width - entry.rightPadding : entry.leftPadding
            y: entry.topPadding + (entry.availableHeight - height) / 2
            width: 14
            height: 14
            visible: entry.checked
            symbol: "checkmark"
            size: 12
            color: entry.down || entry.highlighted ? entry.palette.highlightedText : entry.palette.windowText
        }
        arrow: OstrelSymbol {
            x: entry.mirrored ? entry.leftPadding : entry.width - width - entry.rightPadding
            y: entry.topPadding + (entry.availableHeight - height) / 2
            width: 14
            height: 14
            visible: entry.subMenu !== null
            symbol: entry.mirrored ? "chevron.left" : "chevron.right"
            size: 12
            color: entry.down || entry.highlighted ? entry.palette.highlightedText : entry.palette.windowText
        }
        contentItem: Item {
            readonly property color ink: !entry.enabled ? OstrelColor.inkSecondary
                                         : entry.down || entry.highlighted ? entry.palette.highlightedText
                                         : entry.palette.windowText
            readonly property real lead: entry.checkable && entry.indicator ? entry.indicator.width + entry.spacing : 0
            implicitWidth: lead + label.implicitWidth + (keys.text !== "" ? 32 + keys.implicitWidth : 0)
            implicitHeight: Math.max(label.implicitHeight, keys.implicitHeight)
            Text {
                id: label
                x: entry.mirrored ? parent.width - parent.lead - width : parent.lead
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font: entry.font
                color: parent.ink
                textFormat: Text.PlainText
            }
            Text {
                id: keys
                x: entry.mirrored ? 0 : parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                text: entry.shortcut
                font: entry.font
                color: parent.ink
                opacity: 0.6
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
        }
    }

    // A menu of the menu bar, drawn as the window's other pop-up menus: its first enabled item takes the
    // keyboard when it opens (a screen reader reads it, the arrows start there). Its title's underlined
    // letter opens it with Alt.
    component BarMenu: OstrelMenu {
        id: barMenu
        // A sub-menu's entry (Repeat) is one of ours too, with its arrow.
        delegate: Component { ShortcutItem {} }
        // A screen reader names the open menu by its title ("File"), spoken as the keyboard enters its
        // first item. The menu's accessible node is its pop-up item, its content's parent.
        Component.onCompleted: {
            const popup = barMenu.contentItem ? barMenu.contentItem.parent : null;
            if (popup)
                popup.Accessible.name = Qt.binding(() => barMenu.title.replace("&", ""));
        }
        // True from the moment the menu starts to close until the events of that moment are delivered: a
        // press on the menu's own title that closed it still sees it as open.
        property bool closing: false
        onAboutToHide: {
            closing = true;
            Qt.callLater(() => barMenu.closing = false);
        }
    }

    // F10 opens the first menu of the menu bar, as in other desktop applications.
    Shortcut {
        objectName: "menuBarShortcut"
        sequence: "F10"
        onActivated: window.openMenu(0)
    }
    function openMenu(index) {
        const title = bar.itemAt(index);
        if (title)
            title.triggered();
    }

    // Whether Alt is held: the menu titles underline their letters only then.
    property bool altHeld: false
    onActiveChanged: if (!active) altHeld = false

    menuBar: MenuBar {
        id: bar
        // The bar and its menus in the window's typeface and colours: the bar on the window's dark ground
        // over a hairline, its titles in the window's ink, the open or hovered title on the rows' rounded
        // fill; its menus are the window's own pop-up menus.
        font: OstrelFont.body
        background: Rectangle {
            implicitHeight: 30
            color: window.color
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: OstrelColor.rule
            }
        }
        // A title reads without its "&"; the letter after it is underlined while Alt is held.
        //
        // Qt 6.4's bar stays in its open mode when a menu closes (by Escape) while the pointer is on its
        // title, and its next click, F10 or Alt+letter then "closes" the closed menu: a title triggered
        // while its menu was closed opens the menu.
        delegate: MenuBarItem {
            id: title
            Accessible.name: title.text.replace("&", "")
            // Whether the menu was open when the pointer pressed the title (the press itself closes it).
            property bool openAtPress: false
            property bool pressedForTrigger: false
            property bool reopening: false
            onPressed: {
                openAtPress = menu !== null && (menu.visible || menu.closing);
                pressedForTrigger = true;
            }
            onCanceled: pressedForTrigger = false
            onTriggered: {
                if (reopening || !menu)
                    return;
                const wasOpen = pressedForTrigger ? openAtPress : menu.visible;
                pressedForTrigger = false;
                if (!wasOpen)
                    Qt.callLater(title.openClosedMenu);
            }
            function openClosedMenu() {
                if (!menu || menu.visible || !enabled)
                    return;
                reopening = true;
                triggered();
                reopening = false;
            }
            leftPadding: 10
            rightPadding: 10
            topPadding: 4
            bottomPadding: 5
            topInset: 3
            bottomInset: 4
            contentItem: Text {
                text: window.altHeld ? title.text.replace(/&(.)/, "<u>$1</u>") : title.text.replace("&", "")
                textFormat: Text.StyledText
                font: title.font
                color: OstrelColor.ink
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
            background: Rectangle {
                implicitWidth: 40
                implicitHeight: 30
                radius: 5
                color: title.down ? OstrelColor.outline
                     : title.highlighted ? OstrelColor.fill : "transparent"
            }
        }
        BarMenu {
            title: "&Ostrel"
            ShortcutItem {
                objectName: "settingsItem"
                text: "Settings…"
                shortcut: "Ctrl+,"
                enabled: window.menu.enablesSessionItems
                onTriggered: window.selectTab("settings")
            }
            ShortcutItem {
                objectName: "checkForUpdates"
                text: "Check for Updates…"
                enabled: window.updates.canCheckForUpdates
                onTriggered: window.updates.checkForUpdates()
            }
            MenuSeparator {}
            ShortcutItem {
                objectName: "quitItem"
                text: "Quit"
                shortcut: "Ctrl+Q"
                onTriggered: Qt.quit()
            }
        }
        BarMenu {
            title: "&File"
            ShortcutItem {
                objectName: "closeItem"
                text: "Close"
                shortcut: "Ctrl+W"
                onTriggered: window.close()
            }
            ShortcutItem {
                objectName: "fileQuitItem"
                text: "Quit"
                shortcut: "Ctrl+Q"
                onTriggered: Qt.quit()
            }
        }
        BarMenu {
            title: "&View"
            // The tabs with their Ctrl+number; the search tab is "Search…" (Ctrl+F), which also puts
            // the keyboard into the search field (Ctrl+3 still chooses the tab).
            Repeater {
                model: window.tabItems
                delegate: ShortcutItem {
                    required property var modelData
                    required property int index
                    objectName: modelData.tab === "search" ? "searchItem" : "tabItem:" + modelData.tab
                    text: modelData.tab === "search" ? "Search…" : modelData.title
                    shortcut: modelData.tab === "search" ? "Ctrl+F" : "Ctrl+" + (index + 1)
                    enabled: window.menu.enablesSessionItems
                    onTriggered: modelData.tab === "search" ? window.showSearch() : window.selectTab(modelData.tab)
                }
            }
            MenuSeparator {}
            ShortcutItem {
                objectName: "nowPlayingItem"
                text: "Now Playing"
                shortcut: "Ctrl+6"
                enabled: window.menu.enablesNowPlaying
                onTriggered: window.toggleNowPlaying()
            }
        }
        BarMenu {
            title: "&Playback"
            ShortcutItem {
                objectName: "playItem"
                text: window.menu.isPlaying ? "Pause" : "Play"
                shortcut: "Space"
                enabled: window.menu.enablesPlayPause
                onTriggered: window.menu.playPause()
            }
            ShortcutItem {
                text: "Previous"
                shortcut: "Ctrl+Left"
                enabled: window.menu.enablesPrevious
                onTriggered: window.menu.previous()
            }
            ShortcutItem {
                text: "Next"
                shortcut: "Ctrl+Right"
                enabled: window.menu.enablesNext
                onTriggered: window.menu.next()
            }
            MenuSeparator {}
            ShortcutItem {
                objectName: "shuffleItem"
                text: "Shuffle"
                shortcut: "Ctrl+Alt+S"
                isOn: window.menu.isShuffled
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.toggleShuffle()
            }
            BarMenu {
                title: "Repeat"
                enabled: window.menu.enablesTrackItems
                Repeater {
                    model: [{title: "Off", mode: "off"}, {title: "All", mode: "all"}, {title: "One", mode: "one"}]
                    delegate: ShortcutItem {
                        required property var modelData
                        text: modelData.title
                        isOn: window.menu.repeatMode === modelData.mode
                        onTriggered: window.menu.setRepeat(modelData.mode)
                    }
                }
            }
            ShortcutItem {
                text: "Next Repeat Mode"
                shortcut: "Ctrl+Alt+R"
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.cycleRepeat()
            }
            MenuSeparator {}
            ShortcutItem {
                objectName: "favouriteItem"
                text: "Favourite"
                shortcut: "Ctrl+L"
                isOn: window.menu.isFavourite
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.toggleFavourite()
            }
            ShortcutItem {
                text: "Start Radio"
                enabled: window.menu.enablesTrackItems
                onTriggered: window.menu.startRadio()
            }
        }
    }

    // Ctrl+Q quits; Ctrl+W closes the window (which quits unless something plays).
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
    Shortcut {
        objectName: "closeShortcut"
        sequence: "Ctrl+W"
        onActivated: window.close()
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
        id: rootScreen
        objectName: "rootScreen"
        anchors.fill: parent
        visible: window.appModel.loaded
        focus: true
        // The desktop's colour scheme (a desktop that states none keeps the dark one).
        OstrelEnvironment.scheme: DesktopSettings.darkScheme ? OstrelScheme.dark : OstrelScheme.light
        Keys.onPressed: event => {
            window.altHeld = event.key === Qt.Key_Alt;
            event.accepted = false;
        }
        Keys.onReleased: event => {
            if (event.key === Qt.Key_Alt)
                window.altHeld = false;
            event.accepted = false;
        }
        store: window.appModel.store
        accountKnown: window.appModel.loaded
        session: window.appModel.session
        sessionShows: window.firstFrameShown
        signIn: window.signIn
        splashPlays: window.appModel.splashPlays
        // Every cover inside loads through the signed-in session's artwork images.
        OstrelEnvironment.artworkLoader: window.appModel.session ? window.appModel.session.artwork : null
        // Every track table inside keeps its column layout in the signed-in session's store.
        OstrelEnvironment.columnLayouts: window.appModel.session ? window.appModel.session.columnLayouts : null
    }
}
