import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// The wash's cross-fade and muting, artwork loading through the environment's loader, the scrubber's
// seeking, the status line's texts and the screen reader's announcement.
TestCase {
    id: testCase
    name: "Controls"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component {
        id: washHost
        Item {
            property alias wash: wash
            width: 200
            height: 100
            OstrelWash {
                id: wash
                anchors.fill: parent
            }
        }
    }

    Component {
        id: artworkHost
        Item {
            property alias artwork: artwork
            property alias loader: loader
            width: 300
            height: 300
            OstrelEnvironment.artworkLoader: loader
            TestArtworkLoader { id: loader }
            LoadedArtwork {
                id: artwork
                width: 100
                height: 100
                artwork: ({item: "album-1", tag: "t"})
                title: "Album"
            }
        }
    }

    Component {
        id: scrubber
        OstrelScrubber {
            width: 200
            duration: 120
            position: function () { return 30; }
        }
    }

    Component {
        id: spyMaker
        SignalSpy {}
    }

    readonly property var red: ({colours: ["#ff0000", "#00ff00", "#0000ff"], base: "#300000"})
    readonly property var green: ({colours: ["#00ff00", "#00ff00", "#0000ff"], base: "#003000"})
    readonly property var blue: ({colours: ["#0000ff", "#00ff00", "#0000ff"], base: "#000030"})

    function test_quickPaletteChangesFadeInFromZeroAndOnlyTheLastSettles() {
        TestDesktop.reduceMotion = false;
        const host = createTemporaryObject(washHost, testCase);
        host.wash.palette = red;
        compare(host.wash.generation, 1);
        compare(host.wash.incomingOpacity, 0);
        verify(host.wash.fading);
        host.wash.palette = green;
        host.wash.palette = blue;
        compare(host.wash.generation, 3);
        compare(host.wash.incomingOpacity, 0);
        host.wash.finishFade();
        compare(host.wash.hasTopLayer, false);
    }

    function test_reducedMotionSwitchesAtOnce() {
        TestDesktop.reduceMotion = true;
        const host = createTemporaryObject(washHost, testCase);
        host.wash.palette = red;
        compare(host.wash.fading, false);
        compare(host.wash.hasTopLayer, false);
        TestDesktop.reduceMotion = false;
    }

    function test_washMutesInTheSidebarShellUnlessTold() {
        const host = createTemporaryObject(washHost, testCase);
        compare(host.wash.effectiveMuted, false);
        host.OstrelEnvironment.shell = OstrelShell.sidebar;
        compare(host.wash.effectiveMuted, true);
        host.wash.muted = false;
        compare(host.wash.effectiveMuted, false);
    }

    function test_artworkLoadsAtItsBucketAndKeepsTheSharperImage() {
        const host = createTemporaryObject(artworkHost, testCase);
        tryCompare(host.loader, "callCount", 1);
        compare(host.loader.pixelSizes[0], 120 * Math.ceil(Screen.devicePixelRatio));
        host.loader.answer(0, "red");
        tryCompare(host.artwork, "hasImage", true);
        host.artwork.width = 230;
        host.artwork.height = 230;
        tryCompare(host.loader, "callCount", 2);
        host.loader.answerNone(1);
        wait(0);
        verify(host.artwork.hasImage, "a failed load keeps the smaller image");
        host.artwork.width = 50;
        host.artwork.height = 50;
        wait(0);
        compare(host.loader.callCount, 2);
        host.artwork.artwork = {item: "album-2", tag: "t"};
        compare(host.artwork.hasImage, false);
    }

    // What the artwork shows is drawn again when the picture, the size or the corners change: the
    // picture fills the frame, the rounded corners leave what is under them, a new size is drawn at that
    // size, and two items with one picture and other corners each show their own.
    function test_artworkDrawsThePictureInItsFrameAgainAfterEachChange() {
        const host = createTemporaryObject(artworkHost, testCase);
        const other = createTemporaryObject(artworkHost, testCase, {x: 0, y: 150});
        host.artwork.cornerRadius = 20;
        tryCompare(host.loader, "callCount", 1);
        tryCompare(other.loader, "callCount", 1);
        const placeholder = grabImage(host);
        verify(!Qt.colorEqual(placeholder.pixel(50, 50), "red"), "the placeholder before the picture");
        host.loader.answer(0, "red");
        other.loader.answer(0, "red");
        tryCompare(host.artwork, "hasImage", true);
        tryCompare(other.artwork, "hasImage", true);
        tryVerify(() => Qt.colorEqual(grabImage(host).pixel(50, 50), "red"), 2000, "the picture shows");
        let shown = grabImage(host);
        verify(Qt.colorEqual(shown.pixel(98, 50), "red"), "the picture reaches the sides");
        verify(!Qt.colorEqual(shown.pixel(1, 1), "red"), "a rounded corner leaves what is under it");
        verify(Qt.colorEqual(grabImage(other).pixel(1, 1), "red"), "the square one shows its corner");

        host.artwork.width = 140;
        host.artwork.height = 140;
        tryVerify(() => Qt.colorEqual(grabImage(host).pixel(135, 70), "red"), 2000, "drawn at the new size");
        host.artwork.cornerRadius = 0;
        tryVerify(() => Qt.colorEqual(grabImage(host).pixel(1, 1), "red"), 2000, "drawn with square corners");
        host.artwork.artwork = {item: "album-2", tag: "t"};
        tryVerify(() => !Qt.colorEqual(grabImage(host).pixel(70, 70), "red"), 2000, "a new artwork drops the picture");
    }

    function test_artworkWithoutALoaderShowsThePlaceholder() {
        const host = createTemporaryObject(artworkHost, testCase);
        host.OstrelEnvironment.artworkLoader = null;
        compare(host.artwork.hasImage, false);
    }

    function test_aClickSeeksOnceWhereItEnds() {
        const bar = createTemporaryObject(scrubber, testCase);
        const spy = createTemporaryObject(spyMaker, testCase, {target: bar, signalName: "seek"});
        compare(bar.frame.elapsedText, "0:30");
        compare(bar.frame.remainingText, "\u22121:30");
        mousePress(bar, 50, 11);
        mouseMove(bar, 150, 11);
        compare(spy.count, 0);
        compare(bar.frame.elapsedText, "1:30");
        mouseRelease(bar, 150, 11);
        compare(spy.count, 1);
        fuzzyCompare(spy.signalArguments[0][0], 90, 1e-9);
        compare(bar.dragging, undefined);
    }

    function test_aScrubberWithoutDurationDoesNotSeek() {
        const bar = createTemporaryObject(scrubber, testCase, {duration: undefined});
        const spy = createTemporaryObject(spyMaker, testCase, {target: bar, signalName: "seek"});
        mouseClick(bar, 100, 11);
        compare(spy.count, 0);
        compare(bar.frame.hasRemaining, false);
        compare(bar.frame.elapsedText, "0:30");
    }

    function test_aFocusedScrubberSeeksWithTheArrowKeysHomeAndEnd() {
        const bar = createTemporaryObject(scrubber, testCase);
        const spy = createTemporaryObject(spyMaker, testCase, {target: bar, signalName: "seek"});
        const slider = findChild(bar, "positionSlider");
        slider.forceActiveFocus();
        verify(slider.activeFocus);
        const presses = [
            {key: Qt.Key_Right, seconds: 35},
            {key: Qt.Key_Left, seconds: 25},
            {key: Qt.Key_Home, seconds: 0},
            {key: Qt.Key_End, seconds: 120},
        ];
        for (const press of presses) {
            keyClick(press.key);
            compare(spy.signalArguments[spy.count - 1][0], press.seconds, "key " + press.key);
        }
        compare(spy.count, presses.length);
        // Ctrl+Right is the window's (next track); Space plays or pauses.
        keyClick(Qt.Key_Right, Qt.ControlModifier);
        keyClick(Qt.Key_Space);
        compare(spy.count, presses.length);
        // Read aloud: the value is the elapsed seconds, within 0 and the duration.
        compare(slider.value, 30);
        compare(slider.to, 120);
    }

    Component {
        id: playingScrubber
        OstrelScrubber {
            property real at: 30
            width: 200
            duration: 120
            isAdvancing: true
            position: function () { return at; }
        }
    }

    // Read aloud, the slider tells where it is in words ("0:30 of 2:00") when reached or moved, and
    // nothing while the track plays on: its value and description stay until the person acts.
    function test_aPlayingScrubberTellsItsPlaceOnlyWhenReachedOrMoved() {
        const bar = createTemporaryObject(playingScrubber, testCase);
        const slider = findChild(bar, "positionSlider");
        compare(slider.Accessible.description, "0:30 of 2:00");
        wait(1100); // past the moment after it was made
        bar.at = 41;
        tryVerify(() => bar.frame.elapsedText === "0:41");
        compare(slider.value, 30, "playing on tells nothing");
        compare(slider.Accessible.description, "0:30 of 2:00");
        slider.forceActiveFocus();
        compare(slider.value, 41, "reached, it tells where it is");
        compare(slider.Accessible.description, "0:41 of 2:00");
        wait(1100);
        bar.at = 52;
        tryVerify(() => bar.frame.elapsedText === "0:52");
        compare(slider.Accessible.description, "0:41 of 2:00");
        bar.at = 60;
        keyClick(Qt.Key_Right); // the seek lands a moment later
        tryCompare(slider.Accessible, "description", "1:00 of 2:00");
    }

    function test_aScrubberWithNothingToSeekIsDisabledAndTakesNoFocus() {
        const bar = createTemporaryObject(scrubber, testCase, {duration: undefined});
        const slider = findChild(bar, "positionSlider");
        verify(!slider.enabled);
        slider.forceActiveFocus();
        verify(!slider.activeFocus);
    }

    function test_statusLineTexts() {
        compare(OstrelStatusText.line(1, 210, 1, 1), "1 song \u00b7 4 min \u00b7 1 album");
        compare(OstrelStatusText.line(12, undefined, undefined, undefined, 5000000, 3, 12), "12 songs \u00b7 downloading 3 of 12");
        compare(OstrelStatusText.duration(-1), "");
    }

    Component { id: announcementMaker; OstrelAnnouncement {} }
    Component { id: nameSpyMaker; SignalSpy { signalName: "nameChanged" } }

    // A notification reads the text it was shown for: when the text goes (an empty text while a search
    // runs) or changes, the element goes with it, never renamed (a reader would speak "notification"
    // with no words, or the old element again), and an empty text shows none.
    function test_anAnnouncementShowsEachTextOnceAndNeverAnEmptyOne() {
        const announcement = createTemporaryObject(announcementMaker, testCase);
        compare(findChild(announcement, "announcement"), null, "nothing shows for no text");
        announcement.text = "2 albums";
        tryVerify(() => findChild(announcement, "announcement") !== null);
        const first = findChild(announcement, "announcement");
        compare(first.Accessible.name, "2 albums");
        const renamed = createTemporaryObject(nameSpyMaker, testCase, {target: first.Accessible});
        announcement.text = "";
        compare(renamed.count, 0, "the element shown is not renamed to nothing");
        wait(50);
        compare(findChild(announcement, "announcement"), null, "an empty text shows nothing");
        announcement.text = "5 songs";
        tryVerify(() => findChild(announcement, "announcement") !== null);
        compare(findChild(announcement, "announcement").Accessible.name, "5 songs");
    }

    Component { id: announcerViewMaker; OstrelAnnouncerView {} }

    // What the window is asked to say shows each time, also the same text twice in a row ("Added Salt
    // Wind to the queue" again); an empty saying shows nothing; hidden (its page covered) or a few
    // seconds on, the element goes, so that a page shown again does not repeat an old notice.
    function test_theAnnouncerShowsEachSayingAndAnOldOneGoes() {
        const view = createTemporaryObject(announcerViewMaker, testCase);
        OstrelAnnouncer.say("Shuffle on");
        tryVerify(() => findChild(view, "announcement") !== null);
        const first = findChild(view, "announcement");
        compare(first.Accessible.name, "Shuffle on");
        OstrelAnnouncer.say("Shuffle on");
        tryVerify(() => findChild(view, "announcement") !== null && findChild(view, "announcement") !== first,
                  5000, "a new element shows the same text again");
        compare(findChild(view, "announcement").Accessible.name, "Shuffle on");
        OstrelAnnouncer.say("");
        compare(findChild(view, "announcement").Accessible.name, "Shuffle on", "an empty saying changes nothing");
        view.visible = false;
        tryVerify(() => findChild(view, "announcement") === null, 5000, "a hidden announcement shows nothing");
        view.visible = true;
        OstrelAnnouncer.say("Repeat one");
        tryVerify(() => findChild(view, "announcement") !== null);
        tryVerify(() => findChild(view, "announcement") === null, 8000, "it goes a few seconds on");
    }

    // A saying soon after another (a quick download's start and end) leaves the earlier one to be read:
    // both show, then the older goes.
    function test_aSayingSoonAfterAnotherLeavesItToBeRead() {
        const view = createTemporaryObject(announcerViewMaker, testCase);
        OstrelAnnouncer.say("Downloading Blue");
        OstrelAnnouncer.say("Blue downloaded");
        const shown = () => {
            const names = [];
            for (let index = 0; index < view.children.length; ++index) {
                if (view.children[index].objectName === "announcement")
                    names.push(view.children[index].Accessible.name);
            }
            return names;
        };
        compare(shown(), ["Downloading Blue", "Blue downloaded"]);
        tryVerify(() => shown().length === 1, 5000, "the older goes once it has been there a moment");
        compare(shown(), ["Blue downloaded"]);
    }
}
