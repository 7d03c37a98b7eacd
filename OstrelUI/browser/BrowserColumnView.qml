import QtQuick
import Ostrel.UI

// One column of the column browser: its heading (11-pt semibold, secondary ink, 28 high over a rule),
// the first row (`allTitle`, chosen as ""), the pinned rows, then the scrolling items. It scrolls to
// show the selection when first shown, when the items change and when the selection changes (two rows
// of context above a clicked selection, just far enough after an arrow step). It takes part in
// type-to-select over its items (pinned-first items are skipped while another matches) and steps with
// Up and Down through the first row, the pinned rows and the items.
Column {
    id: root
    property var column: ({title: "", allTitle: "", pinned: [], items: [], selection: null})
    signal choose(string id)

    property int stepped: 0
    readonly property var items: column.items || []
    readonly property var pinned: column.pinned || []
    readonly property var selection: column.selection === undefined ? null : column.selection

    function ids(list) {
        return list.map(item => item.id);
    }
    function stepBy(delta) {
        const target = OstrelBrowserRules.step(root.selection, ids(root.pinned), ids(root.items), delta);
        if (target === undefined)
            return;
        root.stepped = delta;
        root.choose(target);
    }
    function showSelection() {
        const s = root.stepped;
        root.stepped = 0;
        if (root.selection === null)
            return;
        const selected = ids(root.items).indexOf(root.selection);
        const first = Math.ceil(list.contentY / 28 - 1e-6);
        const last = Math.floor((list.contentY + list.height) / 28 + 1e-6) - 1;
        const visible = last >= first && first < list.count;
        const scroll = OstrelBrowserRules.scroll(selected, visible ? first : -1, visible ? Math.min(last, list.count - 1) : -1, s);
        if (scroll.kind === "top")
            list.positionViewAtIndex(scroll.index, ListView.Beginning);
        else if (scroll.kind === "bottom")
            list.positionViewAtIndex(scroll.index, ListView.End);
    }

    Item {
        width: root.width
        height: 28
        Text {
            anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
            text: root.column.title
            font: OstrelFont.browserTag
            color: OstrelColor.inkSecondary
            horizontalAlignment: Text.AlignLeft // set, so that it mirrors
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: OstrelColor.rule
        }
    }
    BrowserRow {
        width: root.width
        item: ({id: "", title: root.column.allTitle})
        isSelected: root.selection === null
        onAction: root.choose("")
    }
    Repeater {
        model: root.pinned
        BrowserRow {
            required property var modelData
            width: root.width
            item: modelData
            isSelected: root.selection === modelData.id
            onAction: root.choose(modelData.id)
        }
    }
    ListView {
        id: list
        width: root.width
        height: Math.max(root.height - 28 - 28 * (1 + root.pinned.length), 0)
        clip: true
        // A list of its own in the accessibility tree: its rows, and where it cuts them, are its own.
        Accessible.role: Accessible.List
        Accessible.name: root.column.title
        model: root.items
        boundsBehavior: Flickable.StopAtBounds
        delegate: BrowserRow {
            required property var modelData
            width: list.width
            item: modelData
            isSelected: root.selection === modelData.id
            onAction: root.choose(modelData.id)
        }
        onCountChanged: Qt.callLater(root.showSelection)
    }
    TypeSelectList {
        view: root
        count: root.items.length
        key: row => root.items[row].key ?? root.items[row].title
        isListedFirst: row => root.items[row].isListedFirst === true
        hasStep: true
        onSelectRequested: row => root.choose(root.items[row].id)
        onStepRequested: delta => root.stepBy(delta)
    }
    onSelectionChanged: Qt.callLater(root.showSelection)
    Component.onCompleted: Qt.callLater(root.showSelection)
}
