import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The content of one tab, the root page of the tab's stack in the window shell: the tab's root page,
// and the pages of its navigator's routes pushed above it. The stack follows the navigator's path both
// ways: a route opened anywhere pushes its page (a page whose route changed at the same depth is made
// anew), and going back in the stack drops the routes above.
Item {
    id: root
    property var tabId
    required property SessionModel session
    // [{id, title, count}] of the library sections.
    property var sections: []

    readonly property LibraryNavigator navigator: tabId === "home" ? session.homeNavigator
                                                 : tabId === "library" ? session.libraryNavigator
                                                 : tabId === "search" ? session.searchNavigator
                                                 : tabId === "downloads" ? session.downloadsNavigator
                                                 : null
    readonly property StackView stack: StackView.view
    readonly property bool isRail: OstrelEnvironment.shell === OstrelShell.rail
    // The route keys of the pages pushed above this one.
    property var keys: []
    property bool syncing: false

    objectName: "tab:" + tabId
    OstrelPageChrome.pushed: false

    function sync() {
        if (!stack || !navigator)
            return;
        syncing = true;
        let common = 0;
        while (common < keys.length && common < navigator.depth && keys[common] === navigator.routeKey(common))
            ++common;
        if (stack.depth > common + 1)
            stack.pop(stack.get(common), StackView.Immediate);
        const next = keys.slice(0, common);
        for (let index = common; index < navigator.depth; ++index) {
            stack.push(routePage, {session: root.session, navigator: root.navigator, index: index,
                                   title: navigator.routeTitle(index), kind: navigator.routeKind(index)},
                       StackView.Immediate);
            next.push(navigator.routeKey(index));
        }
        keys = next;
        syncing = false;
    }

    // After the stack has finished pushing this page.
    onStackChanged: Qt.callLater(root.sync)
    Component.onCompleted: Qt.callLater(root.sync)
    Connections {
        target: root.navigator
        function onPathChanged() { root.sync(); }
    }
    Connections {
        target: root.stack
        function onDepthChanged() {
            // Only a page this tab pushed going away is a step back (the first push is this page's own).
            if (root.syncing || !root.navigator || root.stack.depth - 1 >= root.keys.length)
                return;
            root.keys = root.keys.slice(0, root.stack.depth - 1);
            root.navigator.popTo(root.stack.depth - 1);
        }
    }

    Component {
        id: routePage
        RoutePage {}
    }

    Loader {
        id: page
        anchors.fill: parent
        sourceComponent: root.tabId === "home" ? home
                       : root.tabId === "library" ? (root.isRail ? sectionList : section)
                       : root.tabId === "search" ? search
                       : root.tabId === "downloads" ? (root.session.downloads ? downloads : noDownloads)
                       : settings
    }
    Component {
        id: home
        HomePage {
            home: root.session.home
            navigator: root.session.homeNavigator
            revision: root.session.edits ? root.session.edits.playlistsRevision : 0
            onOpenNewestAlbums: root.session.showRecentlyAdded()
        }
    }
    Component {
        id: section
        CategoryRoot {
            objectName: "sectionPage"
            session: root.session
            category: root.session.libraryNavigator.selected
            chromePage: root
        }
    }
    Component {
        id: sectionList
        LibraryRoot {
            objectName: "librarySections"
            session: root.session
            chromePage: root
        }
    }
    Component {
        id: search
        SearchScreen {
            objectName: "searchPage"
            chromePage: root
            model: root.session.search
            navigator: root.session.searchNavigator
            actions: root.session.libraryActions
        }
    }
    Component {
        id: downloads
        DownloadsPage {
            model: root.session.downloads
            navigator: root.session.downloadsNavigator
        }
    }
    // A session without a download store (a stand-in account) keeps nothing offline.
    Component {
        id: noDownloads
        PlainPage {
            objectName: "downloadsPage"
            title: "Downloads"
            note: "The music you keep on this computer will show here."
        }
    }
    Component {
        id: settings
        SettingsRoot {
            model: root.session.settings
        }
    }
}
