import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The letter strip of a folder list, laid over the scrolling view at its trailing edge: shown only when
// the model has an index (sub-folders and no tracks); a letter with a folder scrolls that folder's row
// to the top, a letter without one does nothing. Typing a folder's name (sort name, else name) while
// the list has the keyboard scrolls to it.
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
    function rowOfID(id) {
        const ids = root.model.folderIDs;
        return ids ? ids.indexOf(id) : -1;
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
                root.scrollToRow(root.rowOfID(root.index[letter]));
        }
    }
}
