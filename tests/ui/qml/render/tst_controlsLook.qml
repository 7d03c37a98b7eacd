import QtQuick
import QtTest
import Ostrel.UI

// Pixel checks of the controls whose look carries meaning: the selected segment's fill, a disabled
// button's dimming, the progress ring's arc and the marquee's faded edges.
TestCase {
    id: testCase
    name: "ControlsLook"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: onBlack
        Rectangle {
            property alias content: holder.data
            width: 200
            height: 60
            color: "black"
            Item { id: holder; anchors.fill: parent }
        }
    }
    Component { id: segmented; OstrelSegmentedSwitch {
            width: 200
            choices: [{value: 1, label: ""}, {value: 2, label: ""}]
            selection: 1
        } }
    Component { id: primary; OstrelPrimaryButton { width: 200; height: 44; text: "" } }
    Component { id: ring; OstrelProgressRing { progress: 0.5 } }
    // Solid blocks, so that every pixel of the line's middle row is ink.
    Component { id: strip; MarqueeStrip {
            width: 200
            height: 60
            text: "\u2588".repeat(40)
            font.family: "DejaVu Sans Mono"
            font.pixelSize: 20
            color: "white"
            fadeFraction: 0.06
        } }

    function grey(pixel) {
        return Math.round(pixel.r * 255);
    }
    function host(component, properties) {
        const box = createTemporaryObject(onBlack, testCase);
        component.createObject(box.children[0], properties || {});
        waitForRendering(box);
        return grabImage(box);
    }

    function test_selectedSegmentIsFilledAndTheOtherIsNot() {
        const image = host(segmented);
        // Outer capsule: fill 16% white; the selected segment adds segmentFill (20%) over it.
        const selected = grey(image.pixel(50, 16));
        const unselected = grey(image.pixel(150, 16));
        verify(Math.abs(unselected - 41) <= 4, "unselected " + unselected);
        verify(Math.abs(selected - 84) <= 6, "selected " + selected);
    }

    function test_disabledPrimaryButtonIsDimmed() {
        const enabled = grey(host(primary).pixel(100, 22));
        const disabled = grey(host(primary, {enabled: false}).pixel(100, 22));
        verify(enabled >= 250, "enabled " + enabled);
        verify(Math.abs(disabled - 115) <= 6, "disabled " + disabled);
    }

    function test_progressRingDrawsTheDonePartFromTwelveOClockClockwise() {
        const image = host(ring);
        const accent = OstrelColor.accentInk;
        const top = image.pixel(11, 1);
        const right = image.pixel(21, 11);
        const left = image.pixel(1, 11);
        verify(Math.abs(top.g - accent.g) < 0.12 && top.g > 0.6, "twelve o'clock " + top);
        verify(Math.abs(right.g - accent.g) < 0.12, "three o'clock " + right);
        verify(left.g < 0.3 && left.g > 0.08, "nine o'clock shows the track: " + left);
    }

    function test_marqueeStripFadesItsEdges_data() {
        return [
            {tag: "at rest the leading edge is plain", strength: 0, leading: 255},
            {tag: "travelling both edges fade", strength: 1, leading: 0},
        ];
    }
    function test_marqueeStripFadesItsEdges(data) {
        const image = host(strip, {strength: data.strength});
        const middle = grey(image.pixel(100, 30));
        const leading = grey(image.pixel(0, 30));
        const halfway = grey(image.pixel(194, 30)); // 6 px into the 12-px trailing fade
        const trailing = grey(image.pixel(199, 30));
        verify(middle >= 250, "middle " + middle);
        verify(Math.abs(leading - data.leading) <= 25, "leading edge " + leading);
        verify(halfway > 60 && halfway < 200, "halfway through the trailing fade " + halfway);
        verify(trailing <= 25, "trailing edge " + trailing);
    }
}
