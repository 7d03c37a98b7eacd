import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// A burst of window resizes holds the fold reader's decision from its first event until 250 ms after
// its last (on the manual clock).
TestCase {
    id: testCase
    name: "LiveResize"
    width: 900
    height: 400
    visible: true
    when: windowShown

    // As wide as the window, so its width follows the same resize events the detector sees.
    FoldReader {
        id: reader
        width: testCase.Window.window ? testCase.Window.window.width : 0
        height: 400
    }

    function test_aBurstOfResizesHoldsTheTwoPanes() {
        const window = testCase.Window.window;
        TestClock.advance(1000);
        verify(!reader.holding);
        verify(reader.OstrelEnvironment.fold !== undefined);
        window.width = 850; // the window system answers with a resize event
        tryCompare(reader, "width", 850);
        verify(reader.holding, "held from the first resize");
        TestClock.advance(200);
        window.width = 600;
        tryCompare(reader, "width", 600);
        TestClock.advance(200);
        verify(reader.holding);
        verify(reader.OstrelEnvironment.fold !== undefined, "still two panes at 600 during the drag");
        TestClock.advance(50);
        verify(!reader.holding, "released 250 ms after the last resize");
        compare(reader.OstrelEnvironment.fold, undefined);
        window.width = 900;
        tryCompare(reader, "width", 900);
        TestClock.advance(1000);
    }
}
