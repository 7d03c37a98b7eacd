import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Ostrel.UI

// The left column of the window: the full sidebar (search field, main tabs and sections, playlists,
// foot tabs) when `isWide`, else the icon rail (search tab, main tabs, foot tabs, the last at the
// bottom). Always dark. The structure comes from SidebarModel; the sidebar keeps no state: choices go
// out as signals (select a tab, pick a child, open or create a playlist, tracks dropped on one) and
// the owner answers with new values.
Item {
    id: root
    property bool isWide: true
    property var tabs: []
    property var selection: undefined
    property var selectedChild: undefined
    property bool hasSearch: false
    property string searchText
    property bool searchFocusRequest: false
    property var playlists: []
    property var selectedPlaylist: undefined
    property var playlistsHeading: undefined

    signal select(var tabId)
    // A person chose a page by clicking (or pressing) an entry; the page then takes the keyboard.
    signal chose()
    signal child(var tabId, string childId)
    signal openPlaylist(string playlistId)
    signal newPlaylist()
    signal tracksDropped(var ids, string playlistId)
    signal searchTextEdited(string text)
    signal searchFocusRequestHandled()
    signal searchDown()
    signal searchEscaped()

    readonly property alias model: sidebarModel
    readonly property alias searchField: searchField

    OstrelEnvironment.scheme: OstrelScheme.dark

    SidebarModel {
        id: sidebarModel
        tabs: root.tabs
        selection: root.selection
        selectedChild: root.selectedChild
        playlists: root.playlists
        selectedPlaylist: root.selectedPlaylist
        playlistsHeading: root.playlistsHeading
    }

    // The darkened column and its trailing divider: to the window's top when wide, below the toolbar
    // band in the rail.
    Rectangle {
        y: root.isWide ? 0 : 60
        width: parent.width
        height: parent.height - y
        color: OstrelColor.scrim
    }
    Rectangle {
        x: root.LayoutMirroring.enabled ? 0 : parent.width - 1
        y: root.isWide ? 0 : 60
        width: 1
        height: parent.height - y
        color: OstrelColor.rule
    }

    // Whether `item` is one of the wide sidebar's rows (a tab, a section or a playlist).
    function isRow(item) {
        if (!item || item.isSelected === undefined || item.isHovering === undefined)
            return false;
        for (let up = item.parent; up; up = up.parent) {
            if (up === wide)
                return true;
        }
        return false;
    }
    // Up and Down from a row: the keyboard focus goes to the row above or below (past the buttons
    // between the groups); at the first or the last row it stays. False when no row has the focus.
    function stepRow(down) {
        const from = root.Window.activeFocusItem;
        if (!isRow(from))
            return false;
        const fromY = from.mapToItem(root, 0, 0).y;
        let next = from;
        for (let step = 0; step < 8; ++step) {
            next = next.nextItemInFocusChain(down);
            if (!next || next === from)
                break;
            if (!isRow(next))
                continue;
            const y = next.mapToItem(root, 0, 0).y;
            if (down ? y > fromY : y < fromY)
                next.forceActiveFocus(down ? Qt.TabFocusReason : Qt.BacktabFocusReason);
            break;
        }
        return true;
    }

    ColumnLayout {
        id: wide
        visible: root.isWide
        anchors.fill: parent
        anchors.topMargin: 60
        anchors.bottomMargin: 10
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                event.accepted = root.stepRow(event.key === Qt.Key_Down);
        }
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 0

        OstrelSidebarSearchField {
            id: searchField
            visible: root.hasSearch
            Layout.fillWidth: true
            // Clear of the toolbar band's divider by as much as of the sidebar's sides.
            Layout.topMargin: 10
            text: root.searchText
            focusRequest: root.searchFocusRequest && root.hasSearch && root.isWide
            onTextEdited: text => root.searchTextEdited(text)
            onTyped: {
                if (sidebarModel.hasSearchTab)
                    root.select(sidebarModel.searchTab);
            }
            onFocusRequestHandled: root.searchFocusRequestHandled()
            onDown: root.searchDown()
            onEscaped: root.searchEscaped()
        }
        Column {
            objectName: "mainGroup"
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 2
            Repeater {
                model: sidebarModel.mainEntries
                Loader {
                    id: entry
                    required property int kind
                    required property var tabId
                    required property string childId
                    required property string title
                    required property string symbol
                    required property var count
                    required property bool isSelected
                    width: parent ? parent.width : 0
                    sourceComponent: kind === sidebarModel.section || kind === sidebarModel.playlistsKind
                                     ? heading : row
                    Component {
                        id: row
                        OstrelSidebarRow {
                            objectName: entry.kind === sidebarModel.child ? "child:" + entry.childId
                                                                          : "tab:" + entry.tabId
                            title: entry.title
                            symbol: entry.symbol
                            count: entry.kind === sidebarModel.child ? entry.count : undefined
                            isSelected: entry.isSelected
                            onClicked: {
                                if (entry.kind === sidebarModel.child)
                                    root.child(entry.tabId, entry.childId);
                                else
                                    root.select(entry.tabId);
                                root.chose();
                            }
                        }
                    }
                    Component {
                        id: heading
                        OstrelSidebarHeading {
                            objectName: entry.kind === sidebarModel.playlistsKind ? "playlistsHeading"
                                                                                  : "section:" + entry.tabId
                            title: entry.title
                            opens: entry.kind === sidebarModel.playlistsKind
                            adds: entry.kind === sidebarModel.playlistsKind
                            onOpen: root.child(entry.tabId, entry.childId)
                            onAdd: root.newPlaylist()
                        }
                    }
                }
            }
        }
        Item {
            id: playlistArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: playlistList
                objectName: "playlists"
                visible: sidebarModel.showsPlaylists
                Accessible.role: Accessible.List
                Accessible.name: "Playlists"
                // Room around the rows inside the clip for their focus rings (3 outside a row).
                x: -4
                width: parent.width + 8
                height: OstrelShellLayout.playlistListHeight(playlistArea.height)
                topMargin: 4
                bottomMargin: 4
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // Up and Down go from row to row through the whole sidebar (stepRow).
                keyNavigationEnabled: false
                model: sidebarModel.playlistEntries
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: OstrelSidebarPlaylistRow {
                    required property int index
                    required playlistId
                    required name
                    required isSelected
                    objectName: "playlist:" + playlistId
                    x: 4
                    width: ListView.view.width - 8
                    // A row reached by the keyboard scrolls into view.
                    onActiveFocusChanged: if (activeFocus)
                        ListView.view.positionViewAtIndex(index, ListView.Contain)
                    onClicked: {
                        root.openPlaylist(playlistId);
                        root.chose();
                    }
                    onDropped: ids => root.tracksDropped(ids, playlistId)
                }
            }
        }
        Column {
            objectName: "footGroup"
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 2
            Repeater {
                model: sidebarModel.footEntries
                OstrelSidebarRow {
                    required property var tabId
                    required title
                    required symbol
                    required isSelected
                    objectName: "tab:" + tabId
                    width: parent ? parent.width : 0
                    onClicked: {
                    root.select(tabId);
                    root.chose();
                }
                }
            }
        }
    }

    ColumnLayout {
        id: rail
        visible: !root.isWide
        anchors.fill: parent
        anchors.topMargin: 60
        anchors.bottomMargin: 10
        spacing: 2
        Repeater {
            model: sidebarModel.railEntries
            OstrelRailButton {
                required property var tabId
                required title
                required symbol
                required isSelected
                objectName: "rail:" + tabId
                Layout.alignment: Qt.AlignHCenter
                onClicked: {
                    root.select(tabId);
                    root.chose();
                }
            }
        }
        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 8
        }
        Repeater {
            model: sidebarModel.railLastEntry
            OstrelRailButton {
                required property var tabId
                required title
                required symbol
                required isSelected
                objectName: "rail:" + tabId
                Layout.alignment: Qt.AlignHCenter
                onClicked: {
                    root.select(tabId);
                    root.chose();
                }
            }
        }
    }
}
