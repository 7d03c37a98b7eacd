import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The frame of an item's menu (AlbumMenuItems, ArtistMenuItems, PlaylistMenuItems, TrackMenuItems): an
// OstrelMenu whose entries are currentEntries() — `entries` unless a menu reads them afresh —
// ({key, title, symbol, disabled, destructive, divided: a divider before it, spoken: the name a screen
// reader reads instead of the title, checked: a check box of the menu}), built when made, when `entries`
// changes and each time it is about to show; choosing one emits chosen(key). Each entry's objectName is
// its key.
OstrelMenu {
    id: root
    property var entries: []
    signal chosen(string key)

    // The keys of the entries, in order (what a test compares).
    function keys() {
        const list = [];
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i);
            if (item && item.entry)
                list.push(item.entry.key);
        }
        return list;
    }

    function currentEntries() {
        return entries ?? [];
    }

    function rebuild() {
        // The entries belong to the menu's list (an item, so they are placed in the scene), so the script
        // engine never collects one the menu still shows.
        for (let i = count - 1; i >= 0; --i) {
            const item = takeItem(i);
            if (item)
                item.destroy();
        }
        for (const entry of root.currentEntries()) {
            if (entry.divided === true && count > 0)
                addItem(dividerComponent.createObject(root.contentItem ?? root));
            addItem(entryComponent.createObject(root.contentItem ?? root, {entry: entry}));
        }
    }

    onAboutToShow: rebuild()
    onEntriesChanged: rebuild()
    Component.onCompleted: rebuild()

    Component {
        id: dividerComponent
        MenuSeparator {}
    }
    Component {
        id: entryComponent
        MenuItem {
            id: item
            property var entry
            objectName: entry.key
            text: entry.title
            enabled: entry.disabled !== true
            onTriggered: root.chosen(entry.key)
            Accessible.role: Accessible.MenuItem
            Accessible.name: entry.spoken ?? text
            checkable: entry.checked !== undefined
            checked: entry.checked === true
            indicator: null
            Accessible.onPressAction: if (item.enabled) item.triggered()
            contentItem: Row {
                spacing: 8
                opacity: item.enabled ? 1 : 0.45
                OstrelSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: item.entry.symbol ?? ""
                    size: 16
                    color: item.entry.destructive === true ? OstrelColor.destructive : item.palette.windowText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.text
                    textFormat: Text.PlainText
                    font: OstrelFont.body
                    color: item.entry.destructive === true ? OstrelColor.destructive : item.palette.windowText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
