import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// Playing bars and the volume slider, the marquee on the manual clock, and shortcuts that yield to
// typing.
TestCase {
    id: testCase
    name: "MotionAndKeys"
    width: 600
    height: 300
    visible: true
    when: windowShown

    Component { id: spyMaker; SignalSpy {} }
    Component { id: bars; OstrelPlayingBars {} }
    Component { id: slider; OstrelVolumeSlider { width: 200; volume: 0.5 } }
    Component { id: marquee; OstrelMarquee { width: 100; height: 20 } }
    Component {
        id: covered
        Item {
            property alias bars: inner
            width: 40
            height: 20
            OstrelPlayingBars { id: inner }
        }
    }
    Component {
        id: liftedTile
        Rectangle {
            property alias lift: lift
            width: 40
            height: 40
            OstrelHoverLift { id: lift }
        }
    }
    Component {
        id: shortcutHost
        Item {
            property alias field: field
            property alias shortcut: shortcut
            width: 300
            height: 100
            OstrelShortcut { id: shortcut; sequence: "Space"; yieldsToTyping: true }
            TextField { id: field; width: 200 }
        }
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyMaker, testCase, {target: target, signalName: signalName});
    }

    function test_stillBarsStandAtRestAndMovingBarsAnimateOnlyWhileShownAndUncovered() {
        const host = createTemporaryObject(covered, testCase);
        const control = host.bars;
        fuzzyCompare(findChild(control, "bar0").height, 7.7, 0.001);
        fuzzyCompare(findChild(control, "bar1").height, 14, 0.001);
        fuzzyCompare(findChild(control, "bar2").height, 5.6, 0.001);
        verify(!control.animating);
        control.isMoving = true;
        verify(control.animating);
        host.OstrelEnvironment.isCovered = true;
        verify(!control.animating);
        const kept = control.heights;
        wait(100);
        compare(control.heights, kept); // covered bars keep their last frame
        host.OstrelEnvironment.isCovered = false;
        verify(control.animating);
        host.visible = false; // a recycled or scrolled-away row
        verify(!control.animating);
    }

    function test_aTileMadeAtRestRunsNoLiftAnimation() {
        const tile = createTemporaryObject(liftedTile, testCase);
        compare(tile.scale, 1);
        verify(!tile.lift.animation.running, "a tile just made eases nothing (and draws no frames)");
    }

    function test_volumeSliderWritesOnlyValuesWithinTheRange() {
        const control = createTemporaryObject(slider, testCase);
        const edits = spy(control, "edited");
        const track = findChild(control, "track");
        mousePress(track, 2, 10);
        mouseMove(track, -40, 10); // dragged left of the track
        mouseRelease(track, -40, 10);
        compare(edits.signalArguments[edits.count - 1][0], 0);
        mousePress(track, track.width - 2, 10);
        mouseMove(track, track.width + 40, 10); // right of it
        mouseRelease(track, track.width + 40, 10);
        compare(edits.signalArguments[edits.count - 1][0], 1);
        edits.clear();
        control.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Right);
        fuzzyCompare(edits.signalArguments[0][0], 0.6, 1e-9);
        control.volume = 0.05;
        keyClick(Qt.Key_Left);
        compare(edits.signalArguments[1][0], 0);
    }

    function test_volumeSliderReadsPercentAndDrawsNaNAsEmpty() {
        const control = createTemporaryObject(slider, testCase, {volume: 0.125});
        compare(control.Accessible.name, "Volume");
        compare(control.Accessible.description, "13 percent");
        control.volume = NaN;
        compare(control.shownVolume, 0);
        // The knob stays within the track's ends; silent, the speaker is struck through.
        compare(findChild(control, "knob").x, 0);
        compare(findChild(control, "quietGlyph").symbol, "speaker.slash.fill");
        control.volume = 4;
        compare(findChild(control, "knob").x, findChild(control, "track").width - 12);
        compare(findChild(control, "quietGlyph").symbol, "speaker.fill");
    }

    function test_marqueeThatFitsStaysPlain() {
        TestDesktop.reduceMotion = false;
        const control = createTemporaryObject(marquee, testCase, {text: "Hi"});
        verify(!control.moving);
        TestClock.advance(5000);
        verify(!control.travelling);
    }

    function test_marqueeRestsThenTravelsAndStopsWithReducedMotion() {
        TestDesktop.reduceMotion = false;
        const control = createTemporaryObject(marquee, testCase,
                                              {text: "A title far too long to fit into one hundred pixels"});
        verify(control.moving);
        // At rest the line is cut with an ellipsis; the scrolling strip shows only while it travels.
        const plain = findChild(control, "plain");
        const strip = findChild(control, "strip");
        TestClock.advance(1900);
        verify(!control.travelling);
        verify(plain.truncated && plain.opacity === 1 && !strip.visible, "resting, the line is elided");
        TestClock.advance(200);
        verify(control.travelling);
        verify(plain.opacity === 0 && strip.visible, "travelling, the strip scrolls");
        TestDesktop.reduceMotion = true;
        verify(!control.moving);
        verify(!control.travelling);
        compare(control.travelled, 0);
        TestDesktop.reduceMotion = false;
        verify(control.moving);
        TestClock.advance(1900);
        verify(!control.travelling); // starting again rests first
        TestClock.advance(200);
        verify(control.travelling);
        control.OstrelEnvironment.isCovered = true;
        verify(!control.moving);
        compare(control.Accessible.name, "A title far too long to fit into one hundred pixels");
    }

    function test_shortcutYieldsWhileAFieldHasTheKeyboard() {
        const host = createTemporaryObject(shortcutHost, testCase);
        const fired = spy(host.shortcut, "activated");
        host.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(fired.count, 1);
        host.field.forceActiveFocus();
        verify(!host.shortcut.effective);
        keyClick(Qt.Key_Space);
        compare(fired.count, 1);
        compare(host.field.text, " "); // the key reached the field
        host.forceActiveFocus();
        verify(host.shortcut.effective);
        keyClick(Qt.Key_Space);
        compare(fired.count, 2);
    }

    function test_disabledShortcutNeverFires() {
        const host = createTemporaryObject(shortcutHost, testCase);
        host.shortcut.isEnabled = false;
        host.shortcut.yieldsToTyping = false;
        const fired = spy(host.shortcut, "activated");
        host.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(fired.count, 0);
    }

    function test_readOnlyFieldDoesNotCountAsTyping() {
        const host = createTemporaryObject(shortcutHost, testCase);
        host.field.readOnly = true;
        host.field.forceActiveFocus();
        verify(host.shortcut.effective);
    }
}
