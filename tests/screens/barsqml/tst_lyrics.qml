import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens

// The lyrics page over a model set by hand: which view it shows, the current line of timed lyrics
// (lines starting together, before the first start, seeking back) and when it scrolls.
TestCase {
    id: testCase
    name: "Lyrics"
    width: 500
    height: 300
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        LyricsView {
            width: 500
            height: 300
            model: LyricsModel {}
        }
    }

    function timedLines(count) {
        const entries = [];
        for (let i = 0; i < count; ++i)
            entries.push({text: "Line " + i, start: 10 + 5 * i});
        return entries;
    }

    function test_theViewFollowsTheStatus() {
        const page = createTemporaryObject(pageComponent, testCase);
        compare(page.status, "none");
        compare(findChild(page, "plainLine").text, "No lyrics for this track.");
        page.model.isUnavailable = true;
        compare(findChild(page, "plainLine").text, "Can't reach your Jellyfin server.");
        page.model.entries = [{text: "Only line"}];
        page.model.isLoading = true;
        verify(findChild(page, "waiting") !== null, "loading shows the waiting indicator, even after a failure");
        page.model.isLoading = false;
        page.model.isUnavailable = false;
        verify(page.lines !== null);
        compare(findChild(page, "line:0").text, "Only line");
    }

    function test_beforeTheFirstStartNoLineIsCurrentAndTheFirstChangeScrolls() {
        const page = createTemporaryObject(pageComponent, testCase);
        page.model.entries = timedLines(30);
        page.model.positionSeconds = 2;
        const lines = page.lines;
        lines.evaluate();
        verify(lines.seeded);
        compare(lines.index, undefined, "before the first start no line is current");
        compare(String(findChild(page, "line:0").color), String(OstrelColor.inkSecondary));
        page.model.positionSeconds = 10;
        lines.evaluate();
        compare(lines.index, 0);
        compare(String(findChild(page, "line:0").color), String(OstrelColor.ink));
        compare(lines.scrolls, 1, "reaching the first start scrolls to it");
    }

    function test_aLaterLineShownFirstIsMarkedWithoutScrollingThenSeekingBackScrolls() {
        const page = createTemporaryObject(pageComponent, testCase);
        page.model.positionSeconds = 112;
        page.model.entries = timedLines(30);
        const lines = page.lines;
        lines.evaluate();
        compare(lines.index, 20);
        compare(lines.scrolls, 0, "the first look only marks the line");
        page.model.positionSeconds = 11;
        lines.evaluate();
        compare(lines.index, 0);
        compare(lines.scrolls, 1);
    }

    function test_ofLinesStartingTogetherTheLaterIsCurrent() {
        const page = createTemporaryObject(pageComponent, testCase);
        page.model.entries = [{text: "a", start: 1}, {text: "b", start: 4}, {text: "c", start: 4}, {text: "d", start: 9}];
        page.model.positionSeconds = 5;
        page.lines.evaluate();
        compare(page.lines.index, 2);
    }

    function test_untimedLyricsAreAllInFullInk() {
        const page = createTemporaryObject(pageComponent, testCase);
        page.model.entries = [{text: "a"}, {text: "b", start: 3}];
        page.model.positionSeconds = 5;
        page.lines.evaluate();
        compare(page.lines.index, undefined);
        compare(String(findChild(page, "line:0").color), String(OstrelColor.ink));
        compare(String(findChild(page, "line:1").color), String(OstrelColor.ink));
    }
}
