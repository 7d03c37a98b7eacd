import QtQuick
import Ostrel.UI

// A strip of side-by-side list columns (the artists browser): each column a heading, a first row
// that stands for all of its items, pinned rows and a scrolling list, with one selected row. It holds
// no selection of its own: `columns` are [{title, allTitle, pinned: [item], items: [item], selection}]
// with items {id, title, mark, detail, key, isListedFirst}; a pick calls select(column, id) (id ""
// for the first row). The handle on the bottom edge resizes it: heightEdited(h) gives the new height,
// which the owner keeps in `storedHeight`. The shown height stays within 140…maxHeight. Always dark.
Item {
    id: root
    property var columns: []
    property real storedHeight: 300
    property real maxHeight: 400
    signal select(int column, string id)
    signal heightEdited(real height)

    property var dragStart: undefined
    readonly property real shownHeight: OstrelBrowserRules.shownHeight(storedHeight, maxHeight)

    height: shownHeight
    implicitHeight: shownHeight
    OstrelEnvironment.scheme: OstrelScheme.dark

    Row {
        id: strip
        anchors { fill: parent; bottomMargin: 1 }
        Repeater {
            model: root.columns.length
            Row {
                required property int index
                height: strip.height
                Rectangle {
                    visible: index > 0
                    width: 1
                    height: parent.height
                    color: OstrelColor.rule
                }
                BrowserColumnView {
                    width: (strip.width - (root.columns.length - 1)) / Math.max(root.columns.length, 1)
                    height: parent.height
                    column: root.columns[index]
                    onChoose: id => root.select(index, id)
                }
            }
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: OstrelColor.rule
    }
    Item {
        id: handle
        width: 28
        height: 12
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 6
        Accessible.role: Accessible.Grip
        Accessible.name: "Resize browser"
        Rectangle {
            anchors.centerIn: parent
            width: 28
            height: 3
            radius: 1.5
            color: OstrelColor.inkSecondary
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeVerCursor
            preventStealing: true
            property real pressY: 0
            onPressed: mouse => pressY = mapToGlobal(mouse.x, mouse.y).y
            onPositionChanged: mouse => {
                const translation = mapToGlobal(mouse.x, mouse.y).y - pressY;
                if (!pressed || (root.dragStart === undefined && Math.abs(translation) < 1))
                    return;
                if (root.dragStart === undefined)
                    root.dragStart = root.shownHeight;
                root.heightEdited(OstrelBrowserRules.shownHeight(root.dragStart + translation, root.maxHeight));
            }
            onReleased: root.dragStart = undefined
            onCanceled: root.dragStart = undefined
        }
    }
}
