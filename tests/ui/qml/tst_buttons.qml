import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.UI

// Buttons, chip, code card, copy row, field, glass button, play disc, heart and destructive row:
// clicks, keys, accessible names and the sizes that carry meaning.
TestCase {
    id: testCase
    name: "Buttons"
    width: 1000
    height: 400
    visible: true
    when: windowShown

    Component { id: spyMaker; SignalSpy {} }
    Component { id: primary; OstrelPrimaryButton { width: 200; text: "Continue" } }
    Component { id: quiet; OstrelQuietButton { width: 200; text: "Change server" } }
    Component { id: codeCard; OstrelCodeCard { width: 300 } }
    Component { id: copyRow; OstrelCopyRow { width: 400; line: "http://server:8096"; buttonTitle: "Copy" } }
    Component { id: glass; OstrelGlassButton {} }
    Component { id: disc; OstrelPlayDisc { size: 40 } }
    Component { id: heart; OstrelHeartButton {} }
    Component { id: destructive; OstrelDestructiveRow { title: "Sign Out" } }
    Component {
        id: fieldRow
        Item {
            property alias field: field
            property alias other: other
            width: 300
            height: 44
            OstrelFieldClickArea {}
            OstrelSymbol { x: 8; y: 12; symbol: "magnifyingglass" }
            OstrelTextField { id: field; x: 40; y: 0; width: 200; height: 44 }
            TextField { id: other; x: 400; y: 0; width: 100 } // outside the row
        }
    }

    Component {
        id: mirroredField
        Item {
            property alias field: field
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            width: 300
            height: 44
            OstrelTextField { id: field; width: 300; placeholderText: "Search" }
        }
    }

    function sameColour(a, b) {
        return Math.abs(a.r - b.r) < 0.01 && Math.abs(a.g - b.g) < 0.01 && Math.abs(a.b - b.b) < 0.01
               && Math.abs(a.a - b.a) < 0.01;
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyMaker, testCase, {target: target, signalName: signalName});
    }

    // Right to left, the field's prompt and its text stand at the leading edge, the right.
    function test_fieldPromptAndTextStandAtTheLeadingEdgeRightToLeft() {
        const row = createTemporaryObject(mirroredField, testCase);
        const prompt = findChild(row.field, "placeholder");
        verify(prompt !== null);
        verify(prompt.visible);
        compare(prompt.effectiveHorizontalAlignment, Text.AlignRight);
        compare(row.field.effectiveHorizontalAlignment, TextInput.AlignRight);
        row.LayoutMirroring.enabled = false;
        compare(prompt.effectiveHorizontalAlignment, Text.AlignLeft);
        compare(row.field.effectiveHorizontalAlignment, TextInput.AlignLeft);
        row.field.text = "abc";
        verify(!prompt.visible);
    }

    function test_primaryButtonClicksWithMouseAndKeyAndNotWhenDisabled() {
        const button = createTemporaryObject(primary, testCase);
        const clicked = spy(button, "clicked");
        verify(button.height >= 44);
        mouseClick(button);
        compare(clicked.count, 1);
        button.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        compare(clicked.count, 2);
        button.enabled = false;
        mouseClick(button);
        compare(clicked.count, 2);
    }

    function test_codeCardShowsSixCharactersInTwoGroupsAndSpellsThem_data() {
        return [
            {tag: "six", code: "123456", shown: "123 456", spoken: "1 2 3 4 5 6"},
            {tag: "five", code: "12345", shown: "12345", spoken: "1 2 3 4 5"},
            {tag: "empty", code: "", shown: "", spoken: ""},
        ];
    }
    function test_codeCardShowsSixCharactersInTwoGroupsAndSpellsThem(data) {
        const card = createTemporaryObject(codeCard, testCase, {code: data.code});
        compare(card.children[0].text, data.shown);
        compare(card.Accessible.name, data.spoken);
        verify(card.height >= 88);
    }

    function test_copyRowDropsTheGlyphOnceCopiedAndReportsClicks() {
        const row = createTemporaryObject(copyRow, testCase);
        const button = findChild(row, "copyButton");
        const copies = spy(row, "copyClicked");
        compare(button.contentItem.children[0].visible, true);
        mouseClick(button);
        compare(copies.count, 1);
        const restWidth = button.width;
        const lineWidth = row.children[0].width;
        row.isCopied = true;
        row.buttonTitle = "Copied";
        compare(button.contentItem.children[0].visible, false);
        compare(button.height, 28);
        // Without the glyph the button keeps its width, so the line stays where it was.
        compare(button.width, restWidth);
        compare(row.children[0].width, lineWidth);
        compare(button.Accessible.name, "Copied");
    }

    function test_clickInTheRowFocusesItsFieldOnceAndSkipsFieldsItCannotUse() {
        const row = createTemporaryObject(fieldRow, testCase);
        verify(!row.field.activeFocus);
        mouseClick(row, 10, 22); // on the glyph, left of the field
        verify(row.field.activeFocus);
        row.field.text = "abc";
        row.field.cursorPosition = 1;
        mouseClick(row, 290, 22); // the row again while editing: the caret stays
        compare(row.field.cursorPosition, 1);
        row.field.focus = false;
        row.field.enabled = false;
        mouseClick(row, 10, 22);
        verify(!row.field.activeFocus);
        verify(!row.other.activeFocus); // a field outside the row is never chosen
        row.field.enabled = true;
        row.field.readOnly = true;
        mouseClick(row, 10, 22);
        verify(!row.field.activeFocus);
    }

    function test_glassButtonGrowsWithItsTitleAndStaysAtLeast28High() {
        const small = createTemporaryObject(glass, testCase, {text: "About"});
        const wide = createTemporaryObject(glass, testCase, {text: "A much longer title that must not be cut"});
        verify(small.height >= 28);
        verify(wide.implicitWidth > small.implicitWidth + 100);
        compare(wide.contentItem.children[1].truncated, false);
    }

    function test_playDiscShrinksWhilePressedAndAnswersWhileBuffering() {
        const button = createTemporaryObject(disc, testCase, {symbol: "play.fill", label: "Play"});
        compare(button.Accessible.name, "Play");
        const glyph = button.contentItem.children[0];
        compare(glyph.size, 40 * 0.42);
        compare(glyph.anchors.horizontalCenterOffset, 2);
        button.symbol = "pause.fill";
        compare(glyph.anchors.horizontalCenterOffset, 0);
        mousePress(button);
        compare(button.scale, 0.94);
        fuzzyCompare(button.opacity, 0.8, 0.001);
        mouseRelease(button);
        compare(button.scale, 1);
        button.isBuffering = true;
        verify(!glyph.visible);
        const clicked = spy(button, "clicked");
        mouseClick(button);
        compare(clicked.count, 1);
    }

    function test_heartShowsItsStateInGlyphInkAndName() {
        const button = createTemporaryObject(heart, testCase, {isLarge: true, isOn: true});
        const glyph = findChild(button, "glyph");
        compare(glyph.symbol, "heart.fill");
        verify(sameColour(glyph.color, OstrelColor.accentInk));
        compare(button.width, 44);
        compare(button.height, 44);
        // Centred in its square (the render check sees the ink there too).
        fuzzyCompare(glyph.x + glyph.width / 2, 22, 0.5);
        fuzzyCompare(glyph.y + glyph.height / 2, 22, 0.5);
        // A toggle named "Favourite", checked while on.
        compare(button.Accessible.name, "Favourite");
        verify(button.checkable);
        verify(button.checked);
        button.isOn = false;
        compare(glyph.symbol, "heart");
        verify(sameColour(glyph.color, OstrelColor.ink));
        compare(button.Accessible.name, "Favourite");
        verify(!button.checked);
        // A click toggles the button's own mark; the state it shows still follows isOn.
        button.toggle();
        button.toggled();
        verify(!button.checked);
        button.isOn = true;
        verify(button.checked);
    }

    // Whether `item` is drawn: it and every ancestor up to `top` visible and not fully transparent.
    function drawn(item, top) {
        for (let at = item; at; at = at.parent) {
            if (!at.visible || at.opacity <= 0)
                return false;
            if (at === top)
                return true;
        }
        return false;
    }

    function test_keyboardFocusShowsOnEveryButtonAtRest_data() {
        return [{tag: "quiet", component: quiet}, {tag: "primary", component: primary},
                {tag: "heart", component: heart}];
    }
    function test_keyboardFocusShowsOnEveryButtonAtRest(data) {
        const button = createTemporaryObject(data.component, testCase);
        const ring = findChild(button, "focusRing");
        verify(ring);
        verify(!drawn(ring, button), "no ring before focus");
        button.forceActiveFocus(Qt.TabFocusReason);
        verify(button.visualFocus);
        verify(drawn(ring, button), "the ring shows while the button rests with the keyboard");
    }

    function test_heartFocusRingIsACircleAroundTheRoundButton() {
        const button = createTemporaryObject(heart, testCase, {isLarge: true});
        button.forceActiveFocus(Qt.TabFocusReason);
        const ring = findChild(button, "focusRing");
        compare(ring.width, ring.height);
        compare(ring.radius, ring.width / 2);
        const centre = ring.mapToItem(button, ring.width / 2, ring.height / 2);
        fuzzyCompare(centre.x, 22, 0.5);
        fuzzyCompare(centre.y, 22, 0.5);
    }

    function test_pressedPrimaryButtonDarkensItsFillAndKeepsFullStrength() {
        const button = createTemporaryObject(primary, testCase);
        const rest = Qt.color(button.background.color);
        mousePress(button);
        verify(button.down);
        compare(button.opacity, 1, "a faded button reads as disabled");
        const pressed = Qt.color(button.background.color);
        verify(pressed.hslLightness < rest.hslLightness);
        mouseRelease(button);
        button.enabled = false;
        verify(button.opacity < 1);
    }

    function test_destructiveRowIsAtMost420WideAndCentred() {
        const wide = createTemporaryObject(destructive, testCase, {width: 1000});
        const button = findChild(wide, "button");
        compare(button.width, 420);
        compare(button.x, 290);
        const narrow = createTemporaryObject(destructive, testCase, {width: 300});
        compare(findChild(narrow, "button").width, 300);
        const clicked = spy(narrow, "clicked");
        mouseClick(findChild(narrow, "button"));
        compare(clicked.count, 1);
    }
}
