import QtQuick
import Ostrel.UI

// The track table's header: each column's title in 11-pt semibold (the sorted one in full ink with
// " ▲" or " ▼", the others secondary), 8 points in from its edges, right-aligned for the numeric
// columns, over a 1-point rule that starts after the gutter. A click sorts by the column; a drag on
// a column's right edge resizes it (every column but title); a right click asks for the column menu.
Item {
    id: root
    required property TrackColumnModel columns
    property real gutter: 0
    signal sortRequested(string column)
    signal resizeRequested(string column, real width)
    signal menuRequested()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: root.menuRequested()
    }

    Repeater {
        model: root.columns
        Item {
            id: cell
            required property string column
            required property string header
            required property bool trailing
            required property real columnX
            required property real columnWidth
            required property bool sorted
            required property bool resizable
            x: columnX
            width: columnWidth
            height: root.height

            Text {
                anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                text: cell.header
                font: OstrelFont.browserTag
                color: cell.sorted ? OstrelColor.ink : OstrelColor.inkSecondary
                horizontalAlignment: cell.trailing ? Text.AlignRight : Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton)
                        root.menuRequested();
                    else
                        root.sortRequested(cell.column);
                }
            }
            MouseArea {
                property real startWidth: 0
                property real startX: 0
                visible: cell.resizable
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom; rightMargin: -3 }
                width: 6
                cursorShape: Qt.SizeHorCursor
                preventStealing: true
                onPressed: mouse => {
                    startWidth = cell.columnWidth;
                    startX = mapToItem(root, mouse.x, 0).x;
                }
                onPositionChanged: mouse => {
                    if (pressed)
                        root.resizeRequested(cell.column, startWidth + mapToItem(root, mouse.x, 0).x - startX);
                }
            }
        }
    }

    Rectangle {
        x: root.gutter
        y: root.height - 1
        width: Math.max(root.width - root.gutter, 0)
        height: 1
        color: OstrelColor.rule
    }
}
