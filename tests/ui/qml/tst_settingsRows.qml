import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// Settings rows, the switch, the stepper and the download controls.
TestCase {
    id: testCase
    name: "SettingsRows"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component { id: spyMaker; SignalSpy {} }
    Component { id: toggleRow; OstrelToggleRow { width: 400; title: "Crossfade" } }
    Component { id: stepperRow; OstrelStepperRow { width: 400; title: "Fade"; lower: 0; upper: 10; step: 1 } }
    Component { id: checkRow; OstrelCheckRow { width: 400; title: "High" } }
    Component { id: settingsRow; OstrelSettingsRow { width: 400; title: "Title" } }
    Component { id: segmented; OstrelSegmentedSwitch {
            width: 300
            choices: [{value: "all", label: "All"}, {value: "albums", label: "Albums", symbol: "square.stack"}]
            selection: "all"
        } }
    Component { id: storage; OstrelStorageBar { width: 200 } }
    Component { id: menuRow; OstrelMenuRow { width: 400; title: "Quality"; choices: [{value: 1, label: "High"}]; selection: 1 } }
    Component { id: ring; OstrelProgressRing {} }

    function sameColour(a, b) {
        return Math.abs(a.r - b.r) < 0.01 && Math.abs(a.g - b.g) < 0.01 && Math.abs(a.b - b.b) < 0.01
               && Math.abs(a.a - b.a) < 0.01;
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyMaker, testCase, {target: target, signalName: signalName});
    }

    function test_settingsRowIsAtLeast36HighAndHasARuleOnlyWhenAsked() {
        const row = createTemporaryObject(settingsRow, testCase, {detail: "A second line"});
        verify(row.height >= 36);
        compare(row.children[1].visible, false);
        row.showsRule = true;
        compare(row.children[1].visible, true);
    }

    function test_toggleRowFlipsThroughItsSwitchAndTheKnobSprings() {
        TestDesktop.reduceMotion = false;
        const row = createTemporaryObject(toggleRow, testCase);
        const toggles = spy(row, "toggled");
        const control = findChild(row, "switch");
        compare(control.Accessible.name, "Crossfade");
        // The row's texts are read with its switch: the detail and the note as its description.
        compare(control.Accessible.description, "");
        row.detail = "Between tracks";
        row.note = "Albums play without a gap.";
        compare(control.Accessible.description, "Between tracks. Albums play without a gap.");
        row.detail = "";
        compare(control.Accessible.description, "Albums play without a gap.");
        mouseClick(control);
        compare(toggles.count, 1);
        compare(toggles.signalArguments[0][0], true);
        row.isOn = true;
        const knob = findChild(control, "knob");
        tryCompare(knob, "x", 18, 2000);
    }

    function test_stepperButtonsFollowTheRange_data() {
        return [
            {tag: "at lower", value: 0, step: 1, decrease: false, increase: true},
            {tag: "at upper", value: 10, step: 1, decrease: true, increase: false},
            {tag: "step past upper", value: 8, step: 4, decrease: true, increase: false},
            {tag: "step 0", value: 5, step: 0, decrease: false, increase: false},
            {tag: "negative step", value: 5, step: -1, decrease: false, increase: false},
            {tag: "NaN step", value: 5, step: NaN, decrease: false, increase: false},
        ];
    }
    function test_stepperButtonsFollowTheRange(data) {
        const row = createTemporaryObject(stepperRow, testCase, {value: data.value, step: data.step});
        compare(findChild(row, "decrease").enabled, data.decrease);
        compare(findChild(row, "increase").enabled, data.increase);
    }

    function test_stepperStepsByClicksAndDisabledButtonsIgnoreThem() {
        const row = createTemporaryObject(stepperRow, testCase, {value: 0});
        const edits = spy(row, "edited");
        const decrease = findChild(row, "decrease");
        mouseClick(decrease);
        compare(edits.count, 0);
        verify(sameColour(decrease.contentItem.color, OstrelColor.inkSecondary));
        mouseClick(findChild(row, "increase"));
        compare(edits.count, 1);
        compare(edits.signalArguments[0][0], 1);
        row.value = 1;
        verify(decrease.enabled);
        verify(sameColour(decrease.contentItem.color, OstrelColor.ink));
        compare(decrease.Accessible.name, "Shorter");
        // The title and the value are read with the buttons.
        row.valueText = "1 s";
        compare(decrease.Accessible.description, "Fade, 1 s");
        compare(findChild(row, "increase").Accessible.description, "Fade, 1 s");
    }

    function test_checkRowShowsTheMarkAndSelectionOnlyWhenChosen() {
        const row = createTemporaryObject(checkRow, testCase);
        compare(findChild(row, "checkmark").visible, false);
        compare(row.Accessible.selected, false);
        row.isChosen = true;
        compare(findChild(row, "checkmark").visible, true);
        compare(row.Accessible.selected, true);
        const clicks = spy(row, "clicked");
        mouseClick(row);
        compare(clicks.count, 1);
    }

    function test_segmentedSwitchReportsEveryClickAndMarksTheSelection() {
        const control = createTemporaryObject(segmented, testCase);
        const chosen = spy(control, "chosen");
        const first = findChild(control, "segment0");
        const second = findChild(control, "segment1");
        compare(first.selected, true);
        compare(first.width, second.width);
        mouseClick(second);
        compare(chosen.signalArguments[0][0], "albums");
        mouseClick(first); // the selected one again
        compare(chosen.count, 2);
        control.selection = "nothing";
        compare(first.selected, false);
        compare(second.selected, false);
    }

    function test_storageBarFillsWithinItsTrack_data() {
        return [
            {tag: "half", fraction: 0.5, width: 100},
            {tag: "over", fraction: 1.5, width: 200},
            {tag: "negative", fraction: -1, width: 0},
            {tag: "NaN", fraction: NaN, width: 0},
        ];
    }
    function test_storageBarFillsWithinItsTrack(data) {
        const bar = createTemporaryObject(storage, testCase, {fraction: data.fraction});
        compare(findChild(bar, "filled").width, data.width);
    }

    function test_menuRowReadsTitleAndDetail() {
        const row = createTemporaryObject(menuRow, testCase);
        const button = findChild(row, "menuButton");
        compare(button.Accessible.name, "Quality");
        compare(button.Accessible.description, "High");
        row.detail = "On Wi-Fi";
        compare(button.Accessible.name, "Quality, On Wi-Fi");
        row.note = "MP3 files are sent as they are.";
        compare(button.Accessible.description, "High. MP3 files are sent as they are.");
    }

    function test_progressRingArcStaysBetweenAMinimumAndFull() {
        const control = createTemporaryObject(ring, testCase, {progress: 0});
        compare(control.arc, 0.04);
        control.progress = 0.5;
        compare(control.arc, 0.5);
        control.progress = 3;
        compare(control.arc, 1);
        control.progress = "indeterminate";
        compare(control.isFraction, false);
    }
}
