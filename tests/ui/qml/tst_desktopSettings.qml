import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// The desktop settings reach QML bindings: the DesktopSettings singleton is the process's one instance
// (the portal reader and the tests write to it), and the tokens and controls built on it follow.
TestCase {
    id: testCase
    name: "DesktopSettings"
    width: 200
    height: 100
    when: windowShown

    Component {
        id: watcher
        QtObject {
            readonly property bool settingsReduced: DesktopSettings.reduceMotion
            readonly property bool motionReduced: OstrelMotion.reduced
            readonly property int quickDuration: OstrelMotion.quick.duration
            readonly property real settingsScale: DesktopSettings.textScale
            readonly property int bodySize: OstrelFont.body.pixelSize
        }
    }
    Component {
        id: switchControl
        OstrelSwitch {}
    }
    Component {
        id: liftedTile
        Rectangle {
            width: 40
            height: 40
            OstrelHoverLift {
                id: lift
            }
            readonly property int liftDuration: lift.animation.duration
        }
    }

    function cleanup() {
        TestDesktop.reduceMotion = false;
        TestDesktop.textScale = 1;
    }

    function test_theSingletonIsTheProcessInstance() {
        verify(DesktopSettings === TestDesktop);
    }

    function test_reduceMotionReachesBindings() {
        TestDesktop.reduceMotion = false;
        const bindings = createTemporaryObject(watcher, testCase);
        const tile = createTemporaryObject(liftedTile, testCase);
        const toggle = createTemporaryObject(switchControl, testCase);
        verify(!bindings.motionReduced);
        verify(bindings.quickDuration > 0);
        verify(tile.liftDuration > 0);

        TestDesktop.reduceMotion = true;
        verify(bindings.settingsReduced);
        verify(bindings.motionReduced);
        compare(bindings.quickDuration, 0);
        compare(tile.liftDuration, 0);
        toggle.toggle();
        compare(findChild(toggle, "knob").x, 18); // no spring: at the far end at once

        TestDesktop.reduceMotion = false;
        verify(!bindings.settingsReduced);
        verify(!bindings.motionReduced);
        verify(bindings.quickDuration > 0);
        verify(tile.liftDuration > 0);
    }

    function test_textScaleReachesBindings() {
        const bindings = createTemporaryObject(watcher, testCase);
        const base = bindings.bodySize;
        TestDesktop.textScale = 2;
        compare(bindings.settingsScale, 2);
        verify(bindings.bodySize > base * 1.5);
        TestDesktop.textScale = 1;
        compare(bindings.bodySize, base);
    }
}
