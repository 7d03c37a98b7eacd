import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The window shell of a signed-in session: the sidebar (220 wide, from a window width of 800) or the
// icon rail (56 wide, below), the selected tab's page beside it, the toolbar band across the top
// (when `toolbar` is given) and a back button for pushed pages. The column's form is held while the
// window is live-resized (this item is the shell's pane-hold scope). Pages see OstrelEnvironment.shell
// sidebar or rail and a top safe inset of 60 (plus 40 when their chrome asks for the band).
//
// Each tab has its own StackView, made when the tab is first selected from `page` (a component given
// the property `tabId`); stackFor(tabId) gives it to the screens to push pages onto. What a page shows
// around itself (pushed, actions) comes from its attached OstrelPageChrome. `toolbar` is a component
// given the property `isWide`. `tabs` is an OstrelTabModel or a list of {id, title, symbol, role,
// children}. The selection, the search text and the focus request are written here as the user acts;
// the owner watches them.
//
// When a page opens (a tab chosen, a section picked, a page pushed or popped) the keyboard goes to that
// page, so the first Tab lands in it, unless a text field is being edited (typing in the search
// field opens the search page and keeps the keyboard); a page the person chose in the sidebar takes
// the keyboard even from the search field.
PaneHoldScope {
    id: root
    property var tabs: []
    property var selection: undefined
    property var selectedChild: undefined
    property bool hasSearch: false
    property string searchText
    property bool searchFocusRequest: false
    property Component toolbar: null
    property var playlists: []
    property var selectedPlaylist: undefined
    property var playlistsHeading: undefined
    property Component page: null

    signal child(var tabId, string childId)
    signal appeared()
    signal openPlaylist(string playlistId)
    signal newPlaylist()
    signal tracksDropped(var ids, string playlistId)

    readonly property var frame: OstrelShellLayout.frame(OstrelEnvironment.paneHold, width)
    readonly property bool isWide: frame.isWide
    // Right to left the whole window mirrors: the sidebar stands at the right edge, the page left of it.
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property Item currentPage: {
        const stack = stackFor(selection);
        return stack ? stack.currentItem : null;
    }
    readonly property var chrome: currentPage ? currentPage.OstrelPageChrome : null
    // The current page's title ("" for none), which the window shows in its title bar.
    readonly property string pageTitle: chrome ? chrome.title : ""
    readonly property var lead: OstrelShellLayout.pageLead(frame.shell, chrome ? chrome.pushed : false,
                                                           chrome ? chrome.hasActions : false)
    readonly property alias sidebar: sidebar
    readonly property alias toolbarItem: toolbarLoader.item

    function stackFor(tabId) {
        for (let i = 0; i < stacks.count; ++i) {
            const slot = stacks.itemAt(i);
            if (slot && slot.tabId === tabId)
                return slot.stack;
        }
        return null;
    }
    function goBack() {
        const stack = stackFor(selection);
        if (stack && stack.depth > 1)
            stack.pop();
    }

    // Set when a person chose a page in the sidebar, until that page has the keyboard.
    property bool _pageChosen: false

    // Gives the keyboard to the selected tab's current page: to what had it there last (the cell or row
    // that opened the page above it, before a step back), else to the page's title heading, so a screen
    // reader says "Albums, heading" on arrival (the next Tab goes on from it into the page's content),
    // else to the page.
    function focusPage() {
        const page = root.currentPage;
        if (!page || !page.visible || root.searchFocusRequest || (typing.isTyping && !root._pageChosen))
            return;
        root._pageChosen = false;
        const kept = root._keptFocus(page);
        if (kept && kept.visible) {
            kept.forceActiveFocus(Qt.OtherFocusReason);
            return;
        }
        const heading = OstrelControls.pageHeading(page);
        (heading ?? page).forceActiveFocus(Qt.OtherFocusReason);
    }

    // Down from the search field: the keyboard goes to the first control of the page (the first result).
    function focusFirstInPage() {
        const page = root.currentPage;
        if (!page || !page.visible)
            return;
        const first = page.nextItemInFocusChain(true);
        if (first && root._holds(page, first))
            first.forceActiveFocus(Qt.TabFocusReason);
        else
            page.forceActiveFocus(Qt.TabFocusReason);
    }
    // Escape in the search field (which emptied it): back to the tab shown before typing took the window
    // to the search page, and the keyboard to what had it before the field.
    function leaveSearch() {
        const before = root._beforeSearch;
        root._beforeSearch = null;
        if (root._tabBeforeSearch !== undefined && root._tabBeforeSearch !== root.selection)
            root.selection = root._tabBeforeSearch;
        root._tabBeforeSearch = undefined;
        Qt.callLater(() => {
            if (before && before.visible)
                before.forceActiveFocus(Qt.OtherFocusReason);
            else
                root.focusPage();
        });
    }
    // What had the keyboard, and the tab shown, when the search field took the keyboard.
    property Item _lastFocus: null
    property Item _beforeSearch: null
    property var _tabBeforeSearch: undefined
    property var _shownSelection: undefined
    readonly property Item _searchText: sidebar.searchField ? sidebar.searchField.field : null
    Connections {
        target: root ? root.Window.window : null
        function onActiveFocusItemChanged() {
            if (!root)
                return;
            const item = root.Window.window.activeFocusItem;
            // The field taking the keyboard on another tab (typing then opens the search page).
            if (item && item === root._searchText && root._lastFocus !== item
                    && root.selection !== sidebar.model.searchTab) {
                root._beforeSearch = root._lastFocus;
                root._tabBeforeSearch = root.selection;
            }
            if (item)
                root._lastFocus = item;
        }
    }
    onSelectionChanged: {
        const before = root._shownSelection;
        root._shownSelection = root.selection;
        if (root.selection !== sidebar.model.searchTab) {
            root._beforeSearch = null;
            root._tabBeforeSearch = undefined;
        } else if (before !== undefined && before !== root.selection && root._lastFocus !== root._searchText) {
            // The search page asked for from another tab (Ctrl+F): what had the keyboard there.
            root._beforeSearch = root._lastFocus;
            root._tabBeforeSearch = before;
        }
    }

    // The item that last held the keyboard in each page, as [{page, item}]: the page's own item wins
    // over the page once it shows again.
    property var _pageFocus: []
    function _holds(page, item) {
        for (let at = item ? item.parent : null; at; at = at.parent) {
            if (at === page)
                return true;
        }
        return false;
    }
    function _keptFocus(page) {
        const entry = root._pageFocus.find(kept => kept.page === page);
        return entry && entry.item && root._holds(page, entry.item) ? entry.item : null;
    }
    Connections {
        target: root ? root.Window.window : null
        function onActiveFocusItemChanged() {
            if (!root)
                return;
            const item = root.Window.window.activeFocusItem;
            const page = root.currentPage;
            // An item losing its page (hidden under a pushed page) is not remembered.
            if (!item || !page || !item.visible || !root._holds(page, item))
                return;
            root._pageFocus = root._pageFocus.filter(kept => kept.page && kept.item && kept.page !== page)
                                             .concat([{page: page, item: item}]);
        }
    }

    Component.onCompleted: appeared()
    onCurrentPageChanged: Qt.callLater(root.focusPage)

    TypingWatch {
        id: typing
    }

    OstrelSidebar {
        id: sidebar
        objectName: "sidebar"
        x: root.mirrored ? root.width - width : 0
        width: root.frame.columnWidth
        height: root.height
        isWide: root.isWide
        tabs: root.tabs
        selection: root.selection
        selectedChild: root.selectedChild
        hasSearch: root.hasSearch
        searchText: root.searchText
        searchFocusRequest: root.searchFocusRequest
        playlists: root.playlists
        selectedPlaylist: root.selectedPlaylist
        playlistsHeading: root.playlistsHeading
        onSelect: tabId => root.selection = tabId
        onChose: {
            root._pageChosen = true;
            Qt.callLater(root.focusPage);
        }
        onChild: (tabId, childId) => {
            root.child(tabId, childId);
            Qt.callLater(root.focusPage);
        }
        onOpenPlaylist: playlistId => root.openPlaylist(playlistId)
        onNewPlaylist: root.newPlaylist()
        onTracksDropped: (ids, playlistId) => root.tracksDropped(ids, playlistId)
        onSearchTextEdited: text => root.searchText = text
        onSearchFocusRequestHandled: root.searchFocusRequest = false
        onSearchDown: root.focusFirstInPage()
        onSearchEscaped: root.leaveSearch()
    }

    Item {
        id: pageArea
        objectName: "pageArea"
        x: root.mirrored ? 0 : root.frame.columnWidth
        width: root.width - root.frame.columnWidth
        height: root.height
        OstrelEnvironment.shell: root.frame.shell
        OstrelEnvironment.safeInsets: OstrelLayout.insets(OstrelShellLayout.toolbarBand + root.lead.bandHeight, 0, 0, 0)

        // Tab from the page itself (it has the keyboard once chosen) goes on into the page, and
        // Shift+Tab back before it: the window would otherwise start over from its first control.
        Keys.onPressed: event => {
            if ((event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                    || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
                return;
            const focus = root.Window.activeFocusItem;
            if (!focus || focus.activeFocusOnTab)
                return;
            const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier);
            const next = focus.nextItemInFocusChain(forward);
            if (!next || next === focus)
                return;
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
            event.accepted = true;
        }

        Repeater {
            id: stacks
            model: sidebar.model.tabIds
            Item {
                id: slot
                required property var modelData
                readonly property var tabId: modelData
                readonly property bool isSelected: tabId === root.selection
                property StackView stack: null
                anchors.fill: parent
                visible: isSelected
                onIsSelectedChanged: make()
                Component.onCompleted: make()
                function make() {
                    if (stack || !isSelected || !root.page)
                        return;
                    stack = stackComponent.createObject(slot);
                    stack.push(root.page, {tabId: slot.tabId}, StackView.Immediate);
                }
            }
        }
        Component {
            id: stackComponent
            StackView {
                anchors.fill: parent
                // A screen reader names the page by its title (its `pageTitle` when it holds the real
                // page, else its chrome's); ControlStateAccessible reads it as a panel.
                Accessible.name: !currentItem ? ""
                                 : currentItem.pageTitle !== undefined ? currentItem.pageTitle
                                 : currentItem.OstrelPageChrome.title
            }
        }

        // The page's own back button in the rail layout.
        OstrelBackButton {
            objectName: "pageBack"
            visible: root.lead.showsOwnBack
            x: root.mirrored ? parent.width - width : 0
            y: OstrelShellLayout.toolbarBand + (root.lead.bandHeight - height) / 2
            pushed: true
            onClicked: root.goBack()
        }
        // The page's actions at the top trailing corner of its band.
        Loader {
            id: actions
            objectName: "pageActions"
            active: root.chrome !== null && root.chrome.hasActions
            sourceComponent: root.chrome ? root.chrome.actions : null
            anchors.right: parent.right
            anchors.rightMargin: OstrelShellLayout.actionsTrailingPadding(root.chrome ? root.chrome.actionStyle : 0)
            y: OstrelShellLayout.toolbarBand + (root.lead.bandHeight - height) / 2
            onLoaded: restyle()
            // The group and single styles draw every entry of the actions (the children of a row, or
            // the one item) as an 18-pt glyph in full ink on a target of at least 36 × 36, side by side;
            // the bare style leaves them as they are.
            function restyle() {
                const view = item;
                if (!view || !root.chrome || root.chrome.actionStyle === OstrelPageChrome.bare)
                    return;
                const isRow = view.spacing !== undefined && view.children.length > 0;
                if (isRow)
                    view.spacing = 0;
                const entries = isRow ? Array.from({length: view.children.length}, (_, i) => view.children[i]) : [view];
                for (const entry of entries) {
                    if (entry.symbol !== undefined && entry.size !== undefined)
                        entry.size = OstrelFont.pageActionGlyph.pixelSize;
                    else if (entry.font !== undefined)
                        entry.font = OstrelFont.pageActionGlyph;
                    if (entry.color !== undefined && entry.symbol !== undefined)
                        entry.color = OstrelColor.ink;
                    // Set once, not bound: a text's implicit size follows its width.
                    entry.width = Math.max(entry.implicitWidth, 36);
                    entry.height = Math.max(entry.implicitHeight, 36);
                }
            }
        }
    }

    // The toolbar band across the top of the window.
    Item {
        id: band
        objectName: "toolbarBand"
        visible: root.toolbar !== null
        width: root.width
        height: toolbarLoader.item ? toolbarLoader.item.height : 0
        OstrelEnvironment.scheme: OstrelScheme.dark
        OstrelEnvironment.shell: root.frame.shell

        OstrelToolbarGround {
            anchors.fill: parent
            palette: root.OstrelEnvironment.washPalette
            windowWidth: root.width
            windowHeight: root.height
        }
        // Drags the window by the band; a double click maximises or restores it. The window's own
        // frame does this for the keyboard and screen readers, so the band is not in the tree.
        Item {
            anchors.fill: parent
            Accessible.ignored: true
            DragHandler {
                target: null
                onActiveChanged: {
                    if (active && root.Window.window)
                        root.Window.window.startSystemMove();
                }
            }
            TapHandler {
                onDoubleTapped: {
                    const window = root.Window.window;
                    if (!window)
                        return;
                    if (window.visibility === Window.Maximized)
                        window.showNormal();
                    else
                        window.showMaximized();
                }
            }
        }
        Loader {
            id: toolbarLoader
            width: parent.width
            active: root.toolbar !== null
            sourceComponent: root.toolbar
            onLoaded: {
                if (item.isWide !== undefined)
                    item.isWide = Qt.binding(() => root.isWide);
            }
        }
    }

    // The back button beside the sidebar for the page's published back value.
    OstrelBackButton {
        objectName: "shellBack"
        visible: OstrelShellLayout.showsBackButton(root.isWide, root.toolbar !== null, root.lead.publishesBack)
        x: root.mirrored ? root.width - OstrelShellLayout.sidebarWidth - width : OstrelShellLayout.sidebarWidth
        y: 14
        pushed: root.chrome !== null && root.chrome.pushed
        onClicked: root.goBack()
    }
}
