import QtQuick
import Ostrel.UI
import Ostrel.Screens

// Type-to-select and the letter strip of a folder list, laid over its scrolling view: typing a
// sub-folder's name (its sort name, else its name) while the list has the keyboard scrolls that row to
// the top; the strip shows only when the model has an index (sub-folders and no tracks), and a letter
// with a folder scrolls to it (a letter without one does nothing).
//   model   the FolderModel
//   scroll  the Flickable holding the rows
//   rows    the Column of the folder rows (one child per folder, in order)
Item {
    id: root
    required property FolderModel model
    property Flickable scroll: null
    property Item rows: null

    readonly property var index: model.index

    function scrollToRow(row) {
        if (!scroll || !rows || row < 0 || row >= rows.children.length)
            return;
        const item = rows.children[row];
        const y = item.mapToItem(scroll.contentItem, 0, 0).y;
        scroll.contentY = Math.max(0, Math.min(y, scroll.contentHeight - scroll.height));
    }

    TypeSelectList {
        view: root.scroll
        count: root.model.folderCount
        key: row => root.model.folderKeys[row] ?? ""
        onSelectRequested: row => root.scrollToRow(row)
    }

    OstrelIndexStrip {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        visible: root.index !== undefined && root.index !== null
        available: root.index ? Object.keys(root.index) : []
        onSelected: letter => {
            if (root.index && root.index[letter] !== undefined)
                root.scrollToRow(root.model.folderIDs.indexOf(root.index[letter]));
        }
    }
}
