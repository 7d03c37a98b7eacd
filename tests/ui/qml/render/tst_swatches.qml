import QtQuick
import QtTest
import Ostrel.UI

// Pixel checks of colour tokens drawn on solid swatches over black, and of the wash's fixed colours.
TestCase {
    id: testCase
    name: "Swatches"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: swatch
        Rectangle {
            width: 20
            height: 20
            color: "black"
            property alias fill: top.color
            Rectangle { id: top; anchors.fill: parent }
        }
    }

    Component {
        id: washMaker
        OstrelWash { width: 40; height: 40 }
    }

    function near(actual, expected, what) {
        verify(Math.abs(actual.r - expected.r) <= 2 / 255 && Math.abs(actual.g - expected.g) <= 2 / 255
               && Math.abs(actual.b - expected.b) <= 2 / 255, what + ": " + actual + " instead of " + expected);
    }

    function test_tokensOnBlack_data() {
        return [
            {tag: "accent", fill: OstrelColor.accent, expected: Qt.rgba(114 / 255, 154 / 255, 82 / 255, 1)},
            {tag: "highlight", fill: OstrelColor.highlight, expected: Qt.rgba(1, 210 / 255, 170 / 255, 1)},
            {tag: "accentInk", fill: OstrelColor.accentInk, expected: Qt.rgba(201 / 255, 227 / 255, 170 / 255, 1)},
            {tag: "inkSecondary", fill: OstrelColor.inkSecondary, expected: Qt.rgba(0.62, 0.62, 0.62, 1)},
            {tag: "rule", fill: OstrelColor.rule, expected: Qt.rgba(0.18, 0.18, 0.18, 1)},
            {tag: "destructive", fill: OstrelColor.destructive, expected: Qt.rgba(171 / 255, 53 / 255, 47 / 255, 1)},
        ];
    }

    function test_tokensOnBlack(data) {
        const item = createTemporaryObject(swatch, testCase, {fill: data.fill});
        waitForRendering(item);
        const image = grabImage(item);
        near(image.pixel(10, 10), data.expected, data.tag);
    }

    function test_washWithoutPaletteShowsTheDarkBase() {
        const wash = createTemporaryObject(washMaker, testCase);
        waitForRendering(wash);
        const image = grabImage(wash);
        // The bottom-right corner lies outside every glow's reach but the fourth's edge: mostly base.
        const pixel = image.pixel(20, 20);
        verify(pixel.r < 60 / 255 && pixel.g < 60 / 255 && pixel.b < 60 / 255, "dark wash: " + pixel);
    }
}
