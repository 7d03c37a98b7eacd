import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// Home cards and tiles at the window's scale, the hero's heights per look, and controls on a brand
// surface.
TestCase {
    id: testCase
    name: "HomeAndHero"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: scaled
        Item {
            property real scale_: 1
            OstrelEnvironment.scale: scale_
            width: 800
            height: 600
        }
    }
    Component { id: mixCard; OstrelMixCard { title: "Daily Mix 1" } }
    Component { id: stationTile; OstrelStationTile { symbol: "radio"; title: "Radio" } }
    Component { id: genreTile; OstrelGenreTile { title: "Rock" } }
    Component { id: wideCard; OstrelWideCard { title: "On this day" } }
    Component { id: hero; OstrelHero { width: 400; title: "Miles Davis" } }
    Component {
        id: loadingHero
        Item {
            property alias loader: loader
            property int style_: OstrelHeroStyle.scrimmed
            width: 400
            height: 300
            OstrelEnvironment.heroStyle: style_
            OstrelEnvironment.artworkLoader: loader
            TestArtworkLoader { id: loader }
            OstrelHero { width: 400; artwork: ({item: "a", tag: "t"}); title: "Miles Davis" }
        }
    }
    Component { id: primary; OstrelPrimaryButton { text: "Sign In" } }

    function place(component, scale, properties) {
        const host = createTemporaryObject(scaled, testCase, {scale_: scale});
        return component.createObject(host, properties || {});
    }
    function sameColour(a, b) {
        return Math.abs(a.r - b.r) < 0.01 && Math.abs(a.g - b.g) < 0.01 && Math.abs(a.b - b.b) < 0.01
               && Math.abs(a.a - b.a) < 0.01;
    }

    function test_mixCardSizesFollowTheScale_data() {
        return [
            {tag: "scale 1", scale: 1, width: 260, height: 222, art: 150},
            {tag: "scale 1.45", scale: 1.45, width: 377, height: 321.9, art: 249.9},
        ];
    }
    function test_mixCardSizesFollowTheScale(data) {
        const card = place(mixCard, data.scale, {artwork: {item: "m", tag: "t"}});
        fuzzyCompare(card.width, data.width, 0.001);
        fuzzyCompare(card.height, data.height, 0.001);
        fuzzyCompare(findChild(card, "artwork").height, data.art, 0.001);
        const wide = place(mixCard, data.scale, {cardWidth: 300});
        compare(wide.width, 300);
        fuzzyCompare(wide.height, data.height, 0.001);
    }

    function test_mixCardKeepsTheArtistBandUntilAnsweredWithoutArtists() {
        const card = place(mixCard, 1);
        const band = findChild(card, "artistLine");
        verify(band.visible); // not answered yet: the band holds its place with placeholder lines
        verify(findChild(card, "artistLinePending").visible);
        card.artistLineAnswered = true;
        verify(!band.visible);
        compare(findChild(card, "artwork").height, 222);
        card.artists = "Miles Davis";
        verify(band.visible);
        verify(!findChild(card, "artistLinePending").visible);
        compare(findChild(card, "artwork").height, 150);
    }

    function test_mixCardBandTakesItsColourFromThePalette() {
        const card = place(mixCard, 1, {artistLineAnswered: true, artists: "A"});
        const band = findChild(card, "artistBand");
        verify(sameColour(band.color, OstrelColor.fill));
        card.palette = {colours: ["red", "blue"], base: "red"}; // two colours: the scheme's fixed glow
        verify(sameColour(band.color, Qt.rgba(30 / 255, 48 / 255, 40 / 255, 1)));
    }

    function test_stationRowsStackToAMixCardsHeight_data() {
        return [
            {tag: "one", count: 1, height: 222},
            {tag: "two", count: 2, height: 105},
            {tag: "three", count: 3, height: 66},
            {tag: "none counts as one", count: 0, height: 222},
            {tag: "five counts as three", count: 5, height: 66},
        ];
    }
    function test_stationRowsStackToAMixCardsHeight(data) {
        const row = place(stationTile, 1, {style: "row", stackCount: data.count});
        fuzzyCompare(row.height, data.height, 0.001);
    }

    function test_stationTileSitsTopLeadingOnlyAtScaleOne() {
        const small = place(stationTile, 1);
        compare(small.width, 124);
        compare(small.height, 72);
        compare(small.children[0].y, 12);
        const large = place(stationTile, 1.2);
        fuzzyCompare(large.children[0].y, (large.height - large.children[0].height) / 2, 0.001);
    }

    function test_genreTileAndWideCardSizes() {
        const tile = place(genreTile, 1);
        compare(tile.width, 104);
        compare(tile.height, 70);
        const card = place(wideCard, 1.45, {tileTitle: "1959"});
        fuzzyCompare(card.width, 280 * 1.45, 0.001);
        verify(card.children[0].children[0].visible); // the gradient tile
        verify(!card.children[0].children[1].visible); // not the cover
    }

    function test_heroHeightPerLook_data() {
        return [
            {tag: "scrimmed scale 1", style: OstrelHeroStyle.scrimmed, scale: 1, width: 400, height: 240},
            {tag: "scrimmed scale 1.45", style: OstrelHeroStyle.scrimmed, scale: 1.45, width: 400, height: 348},
            {tag: "fading 400", style: OstrelHeroStyle.fading, scale: 1, width: 400, height: 300},
            {tag: "fading 600", style: OstrelHeroStyle.fading, scale: 1, width: 600, height: 390},
            {tag: "wide 700", style: OstrelHeroStyle.wideHeader, scale: 1, width: 700, height: 420},
        ];
    }
    function test_heroHeightPerLook(data) {
        const host = createTemporaryObject(scaled, testCase, {scale_: data.scale});
        host.OstrelEnvironment.heroStyle = data.style;
        const header = hero.createObject(host, {width: data.width, artwork: {item: "a", tag: "t"}});
        fuzzyCompare(header.height, data.height, 0.001);
        header.artwork = null; // the text block alone
        verify(header.height < 150);
    }

    // The detail line stands clear of the title, more so under a title wrapped on two lines.
    function test_heroDetailStandsClearOfTheTitle_data() {
        return [
            {tag: "one line", title: "Miles Davis", lines: 1, gap: 4},
            {tag: "two lines", title: "A much longer title than any page was drawn for, to see it wrap", lines: 2, gap: 8},
        ];
    }
    function test_heroDetailStandsClearOfTheTitle(data) {
        const header = createTemporaryObject(hero, testCase, {title: data.title, detail: "2 albums"});
        const title = findChild(header, "heroTitle");
        const detail = findChild(header, "heroDetail");
        compare(title.lineCount, data.lines);
        compare(detail.y - (title.y + title.height), data.gap);
    }

    function test_heroLoadsItsArtworkOnceForTheLookShown_data() {
        return [{tag: "scrimmed", style: OstrelHeroStyle.scrimmed}, {tag: "fading", style: OstrelHeroStyle.fading}];
    }
    function test_heroLoadsItsArtworkOnceForTheLookShown(data) {
        const host = createTemporaryObject(loadingHero, testCase, {style_: data.style});
        wait(50);
        compare(host.loader.callCount, 1);
    }

    function test_primaryButtonTakesTheBrandSurfacesColours() {
        const host = createTemporaryObject(scaled, testCase);
        host.OstrelEnvironment.surface = OstrelControls.surfaceFromBrand("#102030", "#e6dcc8");
        const button = primary.createObject(host);
        verify(sameColour(button.background.color, Qt.color("#e6dcc8")));
        verify(sameColour(button.contentItem.color, Qt.color("#102030")));
    }
}
