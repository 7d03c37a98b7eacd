import QtQuick
import QtTest
import Ostrel.UI

// Pixel checks of where controls put their ink: glyphs centred in their buttons and groups, texts
// whole inside their boxes (not cut by an edge), a settings row mirrored as a whole right to left, and
// the toolbar player at the window's smallest width using its whole width, and a mix card's corners.
// Every control is drawn in white ink on black, so ink is any pixel brighter than the threshold.
TestCase {
    id: testCase
    name: "PlacementLook"
    width: 500
    height: 700
    visible: true
    when: windowShown

    Component {
        id: onBlack
        Rectangle {
            property alias content: holder.data
            color: "black"
            Item { id: holder; anchors.fill: parent }
        }
    }
    Component { id: heart; OstrelHeartButton { isLarge: true } }
    Component { id: column; OstrelPlayerColumn {
            anchors.fill: parent
            Item { height: 20 }
            Rectangle { color: "black" }
            OstrelTransport { isPlaying: true }
        } }
    Component { id: hero; OstrelHero { width: parent.width; title: "Miles Davis" } }
    Component { id: modeRow; OstrelModeRow {
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            leading: [ OstrelModeButton { symbol: "repeat"; label: "Repeat" } ]
            center: OstrelPlayerNameLine { name: "Living room" }
        } }
    Component { id: toolbar; OstrelPlayerToolbar {
            width: parent.width
            hasTrack: true
            title: "Harbour Lights"
            detail: "The Tidewater Band"
            playOn: Component { OstrelMiniButton { symbol: "airplayaudio"; label: "Play on" } }
        } }
    Component { id: mixCard; OstrelMixCard {
            title: "Daily Mix 1"
            artistLineAnswered: true
            palette: ({colours: ["#c2502e", "#e0a019", "#3f6fd0"], base: "#7a2a1e"})
        } }
    TextMetrics { id: titleMetrics; font: OstrelFont.displayTitle; text: "Harbour Lights" }
    Component { id: modeButton; OstrelModeButton { label: "Mode" } }
    Component { id: nameLine; OstrelPlayerNameLine { name: "Kitchen"; isReachable: false } }
    Component { id: settingsLink; OstrelSettingsLink {
            width: parent.width
            title: "Streaming quality"
            value: "High"
        } }
    Component { id: stepper; OstrelStepperRow {
            width: parent.width
            title: "Fade length"
            upper: 12
            valueText: "0 s"
        } }

    // The smallest rectangle holding every pixel brighter than `threshold` (0–255) inside the given
    // part of the image; null when there is none.
    function inkBox(image, left, top, right, bottom, threshold) {
        let box = null;
        for (let y = top; y < bottom; ++y) {
            for (let x = left; x < right; ++x) {
                const p = image.pixel(x, y);
                if (Math.max(p.r, p.g, p.b) * 255 <= (threshold || 90))
                    continue;
                if (!box) {
                    box = {left: x, top: y, right: x, bottom: y};
                } else {
                    box.left = Math.min(box.left, x);
                    box.right = Math.max(box.right, x);
                    box.top = Math.min(box.top, y);
                    box.bottom = Math.max(box.bottom, y);
                }
            }
        }
        return box;
    }
    function centreX(box) { return (box.left + box.right + 1) / 2; }
    function centreY(box) { return (box.top + box.bottom + 1) / 2; }

    function host(component, width, height, properties, mirrored) {
        const box = createTemporaryObject(onBlack, testCase, {width: width, height: height});
        box.LayoutMirroring.enabled = !!mirrored;
        box.LayoutMirroring.childrenInherit = true;
        const item = component.createObject(box.children[0], properties || {});
        waitForRendering(box);
        return {box: box, item: item, image: grabImage(box)};
    }

    function test_heartGlyphIsCentredInItsSquare_data() {
        return [
            {tag: "off", properties: {}},
            {tag: "on", properties: {isOn: true}},
            {tag: "pressed", properties: {down: true}},
        ];
    }
    function test_heartGlyphIsCentredInItsSquare(data) {
        const shot = host(heart, 44, 44, data.properties);
        // Pressed, a dim round fill shows behind the glyph: the glyph is the brightest ink.
        const ink = inkBox(shot.image, 0, 0, 44, 44, 140);
        verify(ink !== null, "the heart draws");
        verify(Math.abs(centreX(ink) - 22) <= 1.5, "horizontal centre " + centreX(ink));
        verify(Math.abs(centreY(ink) - 22) <= 1.5, "vertical centre " + centreY(ink));
    }

    // Every mode button's glyph sits on the centre of its 36-wide hover circle, lit or not.
    function test_modeButtonGlyphIsCentredInItsCircle_data() {
        const rows = [];
        for (const symbol of ["shuffle", "repeat", "repeat.1", "list.bullet", "quote.bubble"]) {
            rows.push({tag: symbol, properties: {symbol: symbol}});
            rows.push({tag: symbol + " lit", properties: {symbol: symbol, isLit: true}});
            rows.push({tag: symbol + " given 48", side: 48, properties: {symbol: symbol, width: 48, height: 48}});
        }
        return rows;
    }
    function test_modeButtonGlyphIsCentredInItsCircle(data) {
        const side = data.side || 36;
        const shot = host(modeButton, side, side, data.properties);
        const ink = inkBox(shot.image, 0, 0, side, side, 60);
        verify(ink !== null, "the glyph draws");
        verify(Math.abs(centreX(ink) - side / 2) <= 1.5, "horizontal centre " + centreX(ink) + " " + JSON.stringify(ink));
        verify(Math.abs(centreY(ink) - side / 2) <= 1.5, "vertical centre " + centreY(ink) + " " + JSON.stringify(ink));
    }

    // The player column stretches the transport to the column's width; its buttons stay on the
    // column's centre line, under the cover.
    function test_transportIsCentredUnderTheCoverInAPlayerColumn() {
        const shot = host(column, 480, 600);
        const transport = shot.item.children[2];
        verify(transport.width > transport.implicitWidth + 40, "the column stretched it: " + transport.width);
        const ink = inkBox(shot.image, 0, Math.floor(transport.y), 480, Math.ceil(transport.y + transport.height));
        verify(ink !== null, "the transport draws");
        verify(Math.abs(centreX(ink) - 240) <= 2, "transport centre " + centreX(ink));
    }

    function test_heroTitleIsWholeAboveTheBottomEdge() {
        const shot = host(hero, 500, 200);
        const height = Math.ceil(shot.item.height);
        const ink = inkBox(shot.image, 0, 0, 500, height);
        verify(ink !== null, "the title draws");
        // The letters keep their full height and 16 px of margin stay under them.
        verify(ink.bottom - ink.top + 1 >= OstrelFont.heroTitle.pixelSize * 0.6, "ink height " + (ink.bottom - ink.top));
        verify(ink.bottom <= height - 12, "ink bottom " + ink.bottom + " of " + height);
    }

    function test_playerNameLineTextIsWholeAndCentredOnTheModeButtons() {
        const line = host(nameLine, 300, 40);
        const item = line.item;
        const ink = inkBox(line.image, 0, 0, 300, 40, 60);
        verify(ink !== null, "the line draws");
        verify(ink.bottom < item.height - 1 && ink.top > 0, "the text sits inside its box: " + JSON.stringify(ink));
        verify(ink.bottom - ink.top + 1 >= OstrelFont.playerNameLine.pixelSize * 0.6, "ink height");

        // In the mode row the line's text and the mode glyphs share one centre line.
        const row = host(modeRow, 400, 60);
        const glyph = inkBox(row.image, 0, 0, 60, 60, 60);
        const text = inkBox(row.image, 120, 0, 300, 60, 60);
        verify(glyph !== null && text !== null, "both draw");
        verify(Math.abs(centreY(glyph) - centreY(text)) <= 2.5,
               "glyph centre " + centreY(glyph) + ", text centre " + centreY(text));
    }

    // Right to left the whole row mirrors: the title against the right edge, the value and the chevron
    // at the left, the chevron pointing left; the stepper's value keeps its own reading order.
    function test_settingsRowMirrorsAsAWholeRightToLeft() {
        const ltr = host(settingsLink, 400, 50);
        const rtl = host(settingsLink, 400, 50, {}, true);
        const ltrTitle = inkBox(ltr.image, 0, 0, 200, 50);
        const rtlTitle = inkBox(rtl.image, 200, 0, 400, 50);
        verify(ltrTitle !== null && ltrTitle.left <= 2, "left to right the title starts at the left");
        verify(rtlTitle !== null && rtlTitle.right >= 397, "right to left the title ends at the right: "
               + JSON.stringify(rtlTitle));
        const rtlEnd = inkBox(rtl.image, 0, 0, 80, 50);
        verify(rtlEnd !== null, "right to left the value and chevron are at the left");
        // The chevron is the leftmost ink: pointing left, its tip (the leftmost column) is at its middle.
        let tip = -1;
        for (let y = 0; y < 50 && tip < 0; ++y) {
            const p = rtl.image.pixel(rtlEnd.left, y);
            if (Math.max(p.r, p.g, p.b) * 255 > 90)
                tip = y;
        }
        const chevronTop = inkBox(rtl.image, rtlEnd.left, 0, rtlEnd.left + 8, 50);
        verify(Math.abs(tip - centreY(chevronTop)) <= 2, "the chevron points left: tip at " + tip + ", centre "
               + centreY(chevronTop));

        const steps = host(stepper, 400, 50, {}, true);
        const cells = findChild(steps.item, "valueText");
        verify(cells !== null);
        // "0 s": the digit's cell stays before the unit's.
        const children = [];
        for (let i = 0; i < cells.children.length; ++i)
            children.push(cells.children[i]);
        const digit = children.find(c => c.text === "0");
        const unit = children.find(c => c.text === "s");
        verify(digit.x < unit.x, "digit at " + digit.x + ", unit at " + unit.x);
    }

    // At 480 (the window's minimum, beside the rail, no volume) the transport starts at the leading
    // margin and the display takes the room up to the trailing group: a short title is shown whole,
    // not cut to "Harbou…" beside an empty strip. Right to left the same holds from the right edge.
    function test_toolbarAt480ShowsAShortTitleWhole_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_toolbarAt480ShowsAShortTitleWhole(data) {
        const shot = host(toolbar, 480, 60, {}, data.mirrored);
        const bar = shot.item;
        const title = findChild(bar, "title");
        verify(!title.truncated, "the title is not elided in a display " + findChild(bar, "display").width + " wide");
        const topLeft = title.mapToItem(shot.box, 0, 0);
        const ink = inkBox(shot.image, Math.floor(topLeft.x), Math.floor(topLeft.y),
                           Math.ceil(topLeft.x + title.width), Math.ceil(topLeft.y + title.height), 160);
        verify(ink !== null, "the title draws");
        verify(ink.right - ink.left + 1 >= titleMetrics.advanceWidth - 4,
               "the title's ink spans its whole text: " + (ink.right - ink.left + 1) + " of "
               + titleMetrics.advanceWidth);
        // Narrow, the title sits at the display's leading side, after the cover tile.
        const display = findChild(bar, "display");
        const displayLeft = display.mapToItem(shot.box, 0, 0).x;
        if (data.mirrored)
            verify(ink.right <= displayLeft + display.width - 48 && ink.right >= displayLeft + display.width - 56,
                   "right to left the title ends after the tile: " + JSON.stringify(ink));
        else
            verify(ink.left >= displayLeft + 48 && ink.left <= displayLeft + 56,
                   "the title starts after the tile: " + JSON.stringify(ink));
        const margin = 16;
        // Leading side: the previous glyph is the ink nearest the edge, centred in its 36-wide button
        // that starts at the margin.
        const lead = data.mirrored ? inkBox(shot.image, 480 - 60, 0, 480, 60) : inkBox(shot.image, 0, 0, 60, 60);
        verify(lead !== null, "the transport draws");
        const fromEdge = data.mirrored ? 480 - 1 - lead.right : lead.left;
        verify(fromEdge > margin && fromEdge <= margin + 18, "no empty strip before the transport: ink "
               + fromEdge + " from the leading edge");
    }

    // A mix card is rounded as a whole: where the artwork meets the artist band the seam runs straight
    // to the card's sides (the artwork's lower corners are square), and without the band the title's
    // darkening follows the card's rounded lower corners.
    function test_mixCardCornersAreTheCardsOwn() {
        const banded = host(mixCard, 260, 222, {artists: "Miles Davis"});
        const seam = banded.item.artHeight;
        const near = (a, b) => Math.abs(a.r - b.r) + Math.abs(a.g - b.g) + Math.abs(a.b - b.b) < 0.08;
        // Just above the seam the side pixels are the artwork's, as 20 px further in.
        for (const x of [1, 258]) {
            const side = banded.image.pixel(x, seam - 2);
            const inner = banded.image.pixel(x === 1 ? 21 : 238, seam - 2);
            verify(near(side, inner), "the artwork reaches the side at x " + x + ": " + side + ", inside " + inner);
        }
        // On white, so that the title's dark gradient shows wherever it overhangs the rounded corner.
        const white = createTemporaryObject(onBlack, testCase, {width: 260, height: 222, color: "white"});
        const bare = mixCard.createObject(white.children[0], {});
        waitForRendering(white);
        const image = grabImage(white);
        verify(!bare.showsArtistLine);
        for (const corner of [[1, 220], [258, 220]]) {
            const p = image.pixel(corner[0], corner[1]);
            verify(Math.min(p.r, p.g, p.b) > 0.9, "the lower corner is rounded off: " + p + " at " + corner);
        }
    }
}
