import QtQuick
import QtTest
import Ostrel.UI

// Pixel checks of the player looks that carry meaning: a lit mode glyph is drawn in the accent ink and
// an unlit one in plain white, and the idle toolbar display shows the brand mark as a dimmed white
// silhouette.
TestCase {
    id: testCase
    name: "PlayerLook"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: onBlack
        Rectangle {
            width: 200
            height: 60
            color: "black"
        }
    }
    Component { id: miniButton; OstrelMiniButton { symbol: "shuffle"; label: "" } }
    Component { id: display; OstrelPlayerDisplay { width: 200; height: 44; hasTrack: false } }
    Component {
        id: playingDisplay
        Rectangle {
            width: 440
            height: 44
            color: "black"
            OstrelPlayerDisplay {
                anchors.fill: parent
                hasTrack: true
                title: "Harbour Lights"
                detail: "The Tidewater Band — Low Tide"
                duration: 241
                position: function () { return 83; }
            }
        }
    }

    function host(component, properties) {
        const box = createTemporaryObject(onBlack, testCase);
        component.createObject(box, properties || {});
        waitForRendering(box);
        return grabImage(box);
    }
    // The mean colour of the glyph's fully covered pixels in the top-left w × h: those within 15% of
    // the brightest green (edges, with their sub-pixel fringes, are left out).
    function ink(image, w, h) {
        let peak = 0;
        for (let y = 0; y < h; ++y) {
            for (let x = 0; x < w; ++x)
                peak = Math.max(peak, image.pixel(x, y).g);
        }
        const sum = {r: 0, g: 0, b: 0, n: 0};
        for (let y = 0; y < h; ++y) {
            for (let x = 0; x < w; ++x) {
                const p = image.pixel(x, y);
                if (p.g > 0.85 * peak) {
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    ++sum.n;
                }
            }
        }
        return {r: sum.r / sum.n, g: sum.g / sum.n, b: sum.b / sum.n, n: sum.n, peak: peak};
    }

    function test_litGlyphTakesTheAccentInk() {
        const accent = OstrelColor.accentInk;
        const lit = ink(host(miniButton, {isLit: true}), 36, 36);
        const unlit = ink(host(miniButton, {isLit: false}), 36, 36);
        verify(lit.peak > 0.6 && unlit.peak > 0.6, "both glyphs are drawn");
        // Against the unlit glyph, which is white, the lit one keeps the accent ink's blue-to-green and
        // red-to-green ratios (the same glyph edges tint both alike, so they cancel out).
        const shown = JSON.stringify({lit: lit, unlit: unlit});
        verify(Math.abs((lit.b / lit.g) / (unlit.b / unlit.g) - accent.b / accent.g) < 0.04, "lit blue: " + shown);
        verify(Math.abs((lit.r / lit.g) / (unlit.r / unlit.g) - accent.r / accent.g) < 0.04, "lit red: " + shown);
        verify(unlit.b / unlit.g > 0.85 && unlit.r / unlit.g > 0.9, "unlit in white: " + shown);
    }

    function test_idleDisplayShowsTheDimmedWhiteMark() {
        const image = host(display);
        const panel = image.pixel(40, 22);
        // The mark is 28 wide, centred in the 200 × 44 display, white at 45% over the panel.
        const expectedPeak = panel.g + 0.45 * (1 - panel.g);
        let covered = 0;
        let peak = image.pixel(86, 8);
        for (let y = 8; y < 36; ++y) {
            for (let x = 86; x < 114; ++x) {
                const p = image.pixel(x, y);
                if (p.g > panel.g + 0.1)
                    ++covered;
                if (p.g > peak.g)
                    peak = p;
            }
        }
        verify(covered > 100, "the mark covers part of its square: " + covered);
        verify(Math.abs(peak.g - expectedPeak) < 0.05, "white at 45%: " + peak + " over " + panel);
        const lift = [peak.r - panel.r, peak.g - panel.g, peak.b - panel.b];
        verify(Math.max(...lift) - Math.min(...lift) < 0.04, "a colourless silhouette: " + lift);
        const beside = image.pixel(60, 22);
        verify(Math.abs(beside.g - panel.g) < 0.01, "nothing else is drawn: " + beside);
    }

    // Centred, the title, the detail and the seek row fill the 44-high panel; the time labels must
    // stand as far from the lower border as the title stands from the upper one, and neither touches.
    function test_centredDisplayBalancesItsLinesInThePanel() {
        const box = createTemporaryObject(playingDisplay, testCase);
        waitForRendering(box);
        const image = grabImage(box);
        const panel = image.pixel(200, 2);
        // Rows with text or the seek bar on them, across the text column (clear of the tile and the
        // mode buttons).
        const inked = [];
        for (let y = 0; y < 44; ++y) {
            let lit = false;
            for (let x = 60; x < 340 && !lit; ++x)
                lit = image.pixel(x, y).g > panel.g + 0.25;
            inked.push(lit);
        }
        const first = inked.indexOf(true);
        const last = inked.lastIndexOf(true);
        verify(first > 0 && last < 43, "the lines are drawn inside the panel: " + first + "–" + last);
        // Inside the 1-wide border: rows 1 to 42.
        const above = first - 1;
        const below = 42 - last;
        verify(above >= 4 && below >= 4, "room above " + above + ", below " + below);
        verify(Math.abs(above - below) <= 1, "room above " + above + ", below " + below);
    }
}
