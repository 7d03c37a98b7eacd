import QtQuick
import QtQuick.Controls
import QtTest
import Ostrel.UI

// Environment values: defaults, the nearest ancestor, equal writes, resets, popups and moves.
TestCase {
    id: testCase
    name: "Environment"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: tree
        Item {
            id: outer
            property alias middle: middle
            property alias inner: inner
            property alias other: other
            property alias popup: popup
            property alias popupContent: popupContent
            Item {
                id: middle
                Item { id: inner }
                Popup {
                    id: popup
                    Item { id: popupContent }
                }
            }
            Item {
                id: other
                OstrelEnvironment.shell: OstrelShell.rail
            }
        }
    }

    Component {
        id: spyMaker
        SignalSpy {}
    }

    function test_defaultsOutsideEverything() {
        const root = createTemporaryObject(tree, testCase);
        const env = root.inner.OstrelEnvironment;
        compare(env.shell, OstrelShell.tabs);
        compare(env.scheme, OstrelScheme.dark);
        compare(env.scale, 1);
        compare(env.metrics.scale, 1);
        compare(env.fold, undefined);
        compare(env.paneHold, undefined);
        compare(env.washPalette, undefined);
        compare(env.artworkLoader, null);
        compare(env.paneTitleAbove, true);
        compare(env.isCovered, false);
        compare(env.heroStyle, OstrelHeroStyle.scrimmed);
        compare(env.safeInsets.top, 0);
        compare(env.surface.text, OstrelColor.ink);
    }

    function test_nearestAncestorWinsAndResetInherits() {
        const root = createTemporaryObject(tree, testCase);
        root.OstrelEnvironment.scale = 1.2;
        compare(root.inner.OstrelEnvironment.scale, 1.2);
        compare(root.inner.OstrelEnvironment.metrics.mixCardWidth, 312);
        root.middle.OstrelEnvironment.scale = 1.4;
        compare(root.inner.OstrelEnvironment.scale, 1.4);
        root.middle.OstrelEnvironment.scale = undefined;
        compare(root.inner.OstrelEnvironment.scale, 1.2);
    }

    function test_equalWritesNotifyNobody() {
        const root = createTemporaryObject(tree, testCase);
        const spy = createTemporaryObject(spyMaker, testCase, {target: root.inner.OstrelEnvironment, signalName: "shellChanged"});
        root.OstrelEnvironment.shell = OstrelShell.tabs; // equal to the default
        compare(spy.count, 0);
        root.OstrelEnvironment.shell = OstrelShell.sidebar;
        compare(spy.count, 1);
        root.OstrelEnvironment.shell = OstrelShell.sidebar;
        compare(spy.count, 1);
        root.middle.OstrelEnvironment.shell = OstrelShell.sidebar; // equal to what it inherits
        compare(spy.count, 1);
        root.OstrelEnvironment.shell = OstrelShell.rail; // middle writes its own value: inner keeps it
        compare(spy.count, 1);
        compare(root.inner.OstrelEnvironment.shell, OstrelShell.sidebar);
    }

    function test_popupsTakeTheirValuesFromTheItemTheyAreDeclaredIn() {
        const root = createTemporaryObject(tree, testCase);
        root.middle.OstrelEnvironment.scheme = OstrelScheme.light;
        const spy = createTemporaryObject(spyMaker, testCase, {target: root.popupContent.OstrelEnvironment, signalName: "schemeChanged"});
        compare(root.popupContent.OstrelEnvironment.scheme, OstrelScheme.light);
        root.popup.open();
        tryCompare(root.popup, "opened", true);
        compare(root.popupContent.OstrelEnvironment.scheme, OstrelScheme.light);
        root.middle.OstrelEnvironment.scheme = OstrelScheme.dark;
        compare(spy.count, 1);
        compare(root.popupContent.OstrelEnvironment.scheme, OstrelScheme.dark);
        root.popup.close();
    }

    function test_aMovedItemReadsItsNewAncestors() {
        const root = createTemporaryObject(tree, testCase);
        const spy = createTemporaryObject(spyMaker, testCase, {target: root.inner.OstrelEnvironment, signalName: "shellChanged"});
        compare(root.inner.OstrelEnvironment.shell, OstrelShell.tabs);
        root.inner.parent = root.other;
        compare(root.inner.OstrelEnvironment.shell, OstrelShell.rail);
        verify(spy.count >= 1);
    }

    function test_optionalValuesTakeNullAndRefuseOtherTypes() {
        const root = createTemporaryObject(tree, testCase);
        root.OstrelEnvironment.washPalette = {colours: ["#ff0000", "#00ff00", "#0000ff"], base: "#202020"};
        verify(root.inner.OstrelEnvironment.washPalette !== undefined);
        root.OstrelEnvironment.washPalette = null;
        compare(root.inner.OstrelEnvironment.washPalette, undefined);
        root.OstrelEnvironment.fold = 42;
        compare(root.inner.OstrelEnvironment.fold, undefined);
    }
}
