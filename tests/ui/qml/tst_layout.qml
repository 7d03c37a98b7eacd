import QtQuick
import QtTest
import Ostrel.UI

// The fold reader's hinge and scale, its hold during a live resize, and the two-pane view.
TestCase {
    id: testCase
    name: "FoldReader"
    width: 1600
    height: 600
    visible: true
    when: windowShown

    Component {
        id: reader
        FoldReader {
            id: fold
            property alias pane: pane
            property alias leadingPane: leadingPane
            height: 400
            OstrelTwoPane {
                id: pane
                anchors.fill: parent
                split: ({kind: "half"})
                leading: Item { id: leadingPane }
                trailing: Item {}
            }
        }
    }

    function test_hingeAndScaleFollowTheWidth() {
        const data = [
            {width: 799, hinge: false, scale: 1},
            {width: 800, hinge: true, scale: 1},
            {width: 1141.2, hinge: true, scale: 1.2},
            {width: 1500, hinge: true, scale: 1.45},
        ];
        for (const row of data) {
            const item = createTemporaryObject(reader, testCase, {width: row.width});
            const env = item.pane.OstrelEnvironment;
            compare(env.fold !== undefined, row.hinge, "hinge at " + row.width);
            fuzzyCompare(env.scale, row.scale, 1e-9, "scale at " + row.width);
        }
        const wide = createTemporaryObject(reader, testCase, {width: 800});
        compare(wide.pane.OstrelEnvironment.fold.frame.x, 386);
        compare(wide.leadingPane.width, 386);
    }

    function test_theDecisionHoldsDuringALiveResize() {
        const item = createTemporaryObject(reader, testCase, {width: 900});
        verify(item.pane.OstrelEnvironment.fold !== undefined);
        item.startLiveResize();
        verify(item.holding);
        item.width = 600;
        verify(item.pane.OstrelEnvironment.fold !== undefined, "held while resizing");
        item.endLiveResize();
        compare(item.pane.OstrelEnvironment.fold, undefined);
        compare(item.pane.layout.showsTrailing, false);
    }
}
