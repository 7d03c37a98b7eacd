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
    // The title a screen reader names the page by: the chrome's, which the library's pages set here,
    // else that of the page made here (Home's "Music").
    readonly property string pageTitle: OstrelPageChrome.title !== "" ? OstrelPageChrome.title
                                        : page.item ? page.item.OstrelPageChrome.title : ""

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
            stack.push(Qt.resolvedUrl("RoutePage.qml"),
                       {session: root.session, navigator: root.navigator, index: index,
                        title: navigator.routeTitle(index), kind: navigator.routeKind(index)},
                       StackView.Immediate);
            next.push(navigator.routeKey(index));
        }
        keys = next;
        syncing = false;
    }

    // After the stack has finished pushing this page.
    onStackChanged: Qt.callLater(root.sync)
    Component.onCompleted: {
        complete = true;
        showPage();
        Qt.callLater(root.sync);
    }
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

    // Home's page is compiled with the session's screens; the other tabs' pages are made by URL, so
    // they are compiled when first shown (or in the background once Home is up, see SessionTabs), not
    // before Home shows.
    readonly property string pageKind: tabId === "home" ? "home"
                                     : tabId === "library" ? (isRail ? "sectionList" : "section")
                                     : tabId === "search" ? "search"
                                     : tabId === "downloads" ? (session.downloads ? "downloads" : "noDownloads")
                                     : "settings"
    // The kind of page the Loader holds ("" until the first is made).
    property string shownKind: ""
    property bool complete: false
    onPageKindChanged: showPage()

    function showPage() {
        if (!complete || shownKind === pageKind)
            return;
        shownKind = pageKind;
        switch (pageKind) {
        case "home":
            page.sourceComponent = home;
            return;
        case "noDownloads":
            page.sourceComponent = noDownloads;
            return;
        case "section":
            page.setSource(Qt.resolvedUrl("../library/categories/CategoryRoot.qml"), {
                objectName: "sectionPage",
                session: root.session,
                category: Qt.binding(() => root.session.libraryNavigator.selected),
                chromePage: root
            });
            return;
        case "sectionList":
            page.setSource(Qt.resolvedUrl("../library/categories/LibraryRoot.qml"),
                           {objectName: "librarySections", session: root.session, chromePage: root});
            return;
        case "search":
            page.setSource(Qt.resolvedUrl("../library/search/SearchScreen.qml"), {
                objectName: "searchPage",
                chromePage: root,
                model: root.session.search,
                navigator: root.session.searchNavigator,
                actions: root.session.libraryActions
            });
            return;
        case "downloads":
            page.setSource(Qt.resolvedUrl("../downloads/DownloadsPage.qml"),
                           {model: root.session.downloads, navigator: root.session.downloadsNavigator});
            return;
        default:
            page.setSource(Qt.resolvedUrl("../settings/SettingsRoot.qml"), {model: root.session.settings});
        }
    }

    Loader {
        id: page
        anchors.fill: parent
    }
    // The root pages that keep their own chrome (home, downloads, settings; the library and search
    // pages write this page's through `chromePage`) give it to this page, the one the shell reads: the
    // window's title, the Downloads detail and storage bar.
    readonly property var pageChrome: page.item && !("chromePage" in page.item) ? page.item.OstrelPageChrome : null
    Binding {
        target: root.OstrelPageChrome
        when: root.pageChrome !== null
        property: "title"
        value: root.pageChrome ? root.pageChrome.title : ""
    }
    Binding {
        target: root.OstrelPageChrome
        when: root.pageChrome !== null
        property: "subtitle"
        value: root.pageChrome ? root.pageChrome.subtitle : undefined
    }
    Binding {
        target: root.OstrelPageChrome
        when: root.pageChrome !== null
        property: "actions"
        value: root.pageChrome ? root.pageChrome.actions : null
    }
    Binding {
        target: root.OstrelPageChrome
        when: root.pageChrome !== null
        property: "actionStyle"
        value: root.pageChrome ? root.pageChrome.actionStyle : 0
    }
    Binding {
        target: root.OstrelPageChrome
        when: root.pageChrome !== null
        property: "showsActions"
        value: root.pageChrome ? root.pageChrome.showsActions : true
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
    // A session without a download store (a stand-in account) keeps nothing offline.
    Component {
        id: noDownloads
        PlainPage {
            objectName: "downloadsPage"
            title: "Downloads"
            note: "The music you keep on this computer will show here."
        }
    }
}
