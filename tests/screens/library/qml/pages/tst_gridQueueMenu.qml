import QtQuick
import QtTest
import Ostrel.Screens

// The grids' one queue-menu catcher over a positioner of cells (the artist page's albums): a right click
// on a cell opens the menu for that cell's row, one in the gap between cells or on a row without a
// reference opens nothing.
Item {
    id: window
    width: 400
    height: 300

    Component {
        id: cells
        Item {
            property alias catcher: catcher
            anchors.fill: parent
            Grid {
                id: positioner
                columns: 3
                spacing: 20
                Repeater {
                    model: 6
                    delegate: Rectangle {
                        required property int index
                        width: 100
                        height: 100
                        color: "grey"
                    }
                }
            }
            GridQueueMenu {
                id: catcher
                anchors.fill: positioner
                view: positioner
                reference: row => row === 4 ? "" : "collection-" + row
            }
        }
    }

    TestCase {
        name: "GridQueueMenu"
        when: windowShown

        function shownReference(shown) {
            const loader = findChild(shown.catcher, "queueMenu");
            return loader.item ? loader.item.reference : "";
        }

        function test_aRightClickOpensTheMenuOfTheCellUnderThePointer_data() {
            return [{tag: "first cell", x: 50, y: 50, row: 0, reference: "collection-0"},
                    {tag: "last cell", x: 290, y: 170, row: 5, reference: "collection-5"},
                    {tag: "a row without a reference", x: 170, y: 170, row: -1, reference: ""},
                    {tag: "gap between cells", x: 110, y: 50, row: -1, reference: ""},
                    {tag: "gap between rows", x: 50, y: 110, row: -1, reference: ""}];
        }
        function test_aRightClickOpensTheMenuOfTheCellUnderThePointer(data) {
            const shown = createTemporaryObject(cells, window);
            mouseClick(shown.catcher, data.x, data.y, Qt.RightButton);
            compare(shownReference(shown), data.reference);
            compare(shown.catcher.row, data.row);
        }

        function test_theMenuFollowsTheLastCellClicked() {
            const shown = createTemporaryObject(cells, window);
            mouseClick(shown.catcher, 50, 50, Qt.RightButton);
            compare(shownReference(shown), "collection-0");
            keyClick(Qt.Key_Escape);
            mouseClick(shown.catcher, 170, 50, Qt.RightButton);
            compare(shownReference(shown), "collection-1");
            compare(shown.catcher.row, 1);
        }
    }
}
