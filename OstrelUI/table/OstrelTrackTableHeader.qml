import QtQuick
import Ostrel.UI

// The track table's header: each column's title in 11-pt semibold (the sorted one in full ink with
// " ▲" or " ▼", the others secondary), 8 points in from its edges, right-aligned for the numeric
// columns, the favourite heart centred over the rows' hearts, over a 1-point rule that starts after
// the gutter. A click sorts by the column; a drag on a column's trailing edge (its right one, right to
// left its left one) resizes it (every column but title); a right click asks for the column menu. Right
// to left it mirrors with the rows: columns from the right edge, titles at their cells' right, numeric
// titles at their left, and the sort arrow at the left of its title.
Item {
    id: root
    required property TrackColumnModel columns
    property real gutter: 0
    readonly property bool mirrored: LayoutMirroring.enabled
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
            x: root.mirrored ? root.width - columnX - columnWidth : columnX
            width: columnWidth
            height: root.height
            // Read aloud as a column header named by its title; its press sorts by the column, as a
            // click does.
            Accessible.role: Accessible.ColumnHeader
            Accessible.name: cell.column === "favourite" ? "Favourite" : title
            Accessible.description: cell.arrow === "\u25B2" ? "Sorted ascending"
                                    : cell.arrow === "\u25BC" ? "Sorted descending" : ""
            Accessible.onPressAction: root.sortRequested(cell.column)

            // The sort arrow stays whole: only the title elides, and in a narrow column the pair may
            // reach into the leading inset (down to 2 points).
            readonly property string arrow: cell.sorted && /^.* [\u25B2\u25BC]$/.test(cell.header)
                                            ? cell.header.slice(-1) : ""
            readonly property string title: arrow !== "" ? cell.header.slice(0, -2) : cell.header
            // The favourite column's heart is centred over the rows' hearts, which sit in a 22-wide
            // box at the column's trailing inset.
            readonly property bool centred: cell.column === "favourite"
            Row {
                id: label
                readonly property real room: Math.max(cell.width - 8 - 2, 0)
                anchors.verticalCenter: parent.verticalCenter
                readonly property real leadingX: label.centred ? cell.width - 8 - 11 - width / 2
                                                 : cell.trailing ? cell.width - 8 - width
                                                 : Math.min(8, Math.max(cell.width - 8 - width, 2))
                x: root.mirrored ? cell.width - leadingX - width : leadingX
                readonly property bool centred: cell.centred
                spacing: cell.arrow !== "" ? 3 : 0
                // The arrow follows the title in the reading order: at its right, and right to left at
                // its left (the row mirrors with the window), so a word column's title keeps its cells'
                // edge and a figure column's arrow stands at the column's edge.
                Text {
                    objectName: "headerTitle:" + cell.column
                    width: Math.min(implicitWidth, Math.max(label.room - (arrowText.visible ? arrowText.implicitWidth + 3 : 0), 0))
                    text: cell.title
                    font: OstrelFont.browserTag
                    color: cell.sorted ? OstrelColor.ink : OstrelColor.inkSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
                Text {
                    id: arrowText
                    objectName: "headerArrow:" + cell.column
                    visible: cell.arrow !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.arrow
                    font.family: OstrelFont.browserTag.family
                    font.pixelSize: Math.round(OstrelFont.browserTag.pixelSize * 0.75)
                    color: OstrelColor.ink
                    textFormat: Text.PlainText
                }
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
                    if (pressed) {
                        const moved = mapToItem(root, mouse.x, 0).x - startX;
                        root.resizeRequested(cell.column, startWidth + (root.mirrored ? -moved : moved));
                    }
                }
            }
        }
    }

    Rectangle {
        x: root.mirrored ? 0 : root.gutter
        y: root.height - 1
        width: Math.max(root.width - root.gutter, 0)
        height: 1
        color: OstrelColor.rule
    }
}
