/*
 * Builds QML snippets as text and lists them as gallery cases: colours, fonts, glyphs, the wash,
 * covers, a grid, the status line and the scrubber. Each helper returns the source of one picture,
 * with its parameters pasted into the text as QML, so a mistake in them shows only when the QML is
 * loaded. foundationCases joins these sources with a picture size and state names, and a constant
 * at the end hands that function to GalleryCaseSet. Only the grid draws on the sample library; the
 * other pictures use values written here.
 */
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"
#include "GallerySample.h"

#include <QStringList>

namespace ostrel::gallery {

namespace {

// The tiles come from OstrelColor.names, so a colour added there appears without a change here. At
// most six fit in a row: 6 × 96 plus 5 gaps of 8 is 616, within the 624 left by the padding. A
// name wider than 96 widens its column.
QString swatches()
{
    return QStringLiteral(R"(Flow {
    width: 640; spacing: 8; padding: 8
    Repeater {
        model: OstrelColor.names
        Column {
            required property string modelData
            spacing: 2
            Rectangle { width: 96; height: 40; radius: 6; color: OstrelColor[modelData]; border.color: OstrelColor.rule }
            Text { text: modelData; font: OstrelFont.caption; color: OstrelColor.ink }
        }
    }
})");
}

// Unlike the swatches and glyphs, the font names are listed by hand, so a new font has to be added
// here to be shown. The time font has its own line, drawn by DigitText.
QString typeRamp()
{
    return QStringLiteral(R"(Column {
    padding: 8; spacing: 4
    Repeater {
        model: ["heroTitle", "titleLarge", "pageTitle", "titleRegular", "title", "paneTitle", "lyricLine",
                "headline", "body", "settingsValue", "subheadline", "miniPlayerTitle", "small", "captionStrong",
                "caption", "sectionLabel", "discHeading", "toolbarTime"]
        Text {
            required property string modelData
            text: modelData + " — The quick brown fox 0123456789"
            font: OstrelFont[modelData]
            color: OstrelColor.ink
        }
    }
    DigitText { text: "12:34 / −1:11:08"; font: OstrelFont.time; color: OstrelColor.inkSecondary }
})");
}

// Each cell is 100 wide whatever its name, which is elided in the middle to keep both ends
// readable. Five fit in a row, since a sixth would need 630 of the 624 inside the padding.
QString glyphs()
{
    return QStringLiteral(R"(Flow {
    width: 640; spacing: 6; padding: 8
    Repeater {
        model: OstrelGlyph.names
        Column {
            required property string modelData
            width: 100
            OstrelSymbol { symbol: modelData; size: 24; anchors.horizontalCenter: parent.horizontalCenter }
            Text { text: modelData; width: 100; font: OstrelFont.caption; color: OstrelColor.inkSecondary
                   elide: Text.ElideMiddle; horizontalAlignment: Text.AlignHCenter }
        }
    }
})");
}

// The attributes are QML bindings separated by semicolons; an empty string leaves the palette
// unset.
QString wash(const QString &attributes)
{
    return QStringLiteral("OstrelWash { width: 320; height: 200; %1 }").arg(attributes);
}

// A whole binding, name included, so that wash can take it alone or with more bindings after it.
// The parentheses make the braces an object; without them QML would read a block of statements.
const QString palette =
    QStringLiteral(R"(palette: ({colours: ["#c2502e", "#e0a019", "#3f6fd0", "#b8325a", "#2f8f8a"], base: "#7a2a1e"}))");
const QString whitePalette = QStringLiteral(R"(palette: ({colours: ["white", "#eeeeee", "#dddddd"], base: "white"}))");

// Covers and artist photos each come with artwork and with null, to show both forms. The row takes
// 6 × 120 + 5 × 12 + 16 = 796 of the case's 820, so a seventh item needs a wider case.
QString covers()
{
    return QStringLiteral(R"(Row {
    padding: 8; spacing: 12
    OstrelCover { width: 120; height: 120; artwork: ({item: "album-1", tag: "t"}); title: "Album" }
    OstrelCover { width: 120; height: 120; artwork: null; title: "An album without a cover and a long title" }
    OstrelArtistPhoto { width: 120; height: 120; artwork: ({item: "artist-7", tag: "t"}); name: "Artist" }
    OstrelArtistPhoto { width: 120; height: 120; artwork: null; name: "Placeholder" }
    OstrelSymbolPhoto { width: 120; height: 120; symbol: "music.mic" }
    OstrelCollage { width: 120; height: 120; title: "Mix"
        artworks: [{item: "a", tag: ""}, {item: "b", tag: ""}, {item: "c", tag: ""}, {item: "d", tag: ""}, {item: "e", tag: ""}] }
})");
}

// A library grid of the sample library's first eight albums, with their titles and years; `hovered`
// names the cell under the pointer.
constexpr int gridSettleMs = 200;

// Hovering changes only the objectName, which must match the name given in the "hover" state
// below.
QString grid(bool hovered)
{
    QStringList albums;
    const std::vector<Album> &list = galleryLibrary().albumList();
    // A shorter library gives fewer cells, and an album without a year shows 0. The id and title
    // stand unquoted in the template because qmlText has to supply the quotes, while the year gets
    // its own.
    for (std::size_t i = 0; i < std::min<std::size_t>(list.size(), 8); ++i)
        albums << QStringLiteral("{id: %1, title: %2, year: \"%3\"}")
                      .arg(qmlText(list[i].id.rawValue), qmlText(list[i].title))
                      .arg(list[i].year.value_or(0));
    // One arg call fills both markers, so the album text put in for one is not searched for the
    // other.
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    OstrelGrid {
        // Hovered, the pointer rests at the grid's centre, over the second row's middle cell.
        objectName: %1 ? "hovered" : ""
        x: 16; y: 16; width: parent.width - 32; height: parent.height - 16
        minimumTileWidth: 140
        model: [%2]
        delegate: Column {
            required property int index
            required property var modelData
            width: GridView.view.tileWidth
            spacing: 6
            OstrelCover { width: parent.width; height: width; artwork: ({item: modelData.id, tag: "t"});
                          title: modelData.title }
            Text { width: parent.width; text: modelData.title; font: OstrelFont.headline; color: OstrelColor.ink
                   elide: Text.ElideRight; textFormat: Text.PlainText }
            Text { width: parent.width; text: modelData.year; font: OstrelFont.subheadline; color: OstrelColor.inkSecondary
                   textFormat: Text.PlainText }
        }
    }
})")
        .arg(hovered ? QStringLiteral("true") : QStringLiteral("false"), albums.join(QStringLiteral(", ")));
}

// The call is the argument list of OstrelStatusText.line, matched by position: "undefined" holds
// the third place so that 98 still arrives as the fourth.
QString statusLine(const QString &call)
{
    return QStringLiteral("OstrelStatusLine { width: 480; height: 28; text: OstrelStatusText.line(%1) }").arg(call);
}

// The position is passed as a function, not a number. The scrubber's 296 leaves 12 free at either
// side of the 320.
QString scrubber(const QString &attributes)
{
    return QStringLiteral("Item { width: 320; height: 60; OstrelScrubber { x: 12; y: 12; width: 296; %1 } }")
        .arg(attributes);
}

// Sizes here are kept by hand in step with those inside the snippets, such as 320 × 200 for the
// wash.
std::vector<GalleryCase> foundationCases()
{
    return {
        {QStringLiteral("swatches"), 660, 420, {{QStringLiteral("all"), swatches()}}},
        {QStringLiteral("type-ramp"), 660, 560, {{QStringLiteral("all"), typeRamp()}}},
        {QStringLiteral("glyphs"), 660, 720, {{QStringLiteral("all"), glyphs()}}},
        {QStringLiteral("wash"),
         320,
         200,
         {{QStringLiteral("no-palette"), wash({})},
          {QStringLiteral("palette"), wash(palette)},
          {QStringLiteral("muted"), wash(palette + QStringLiteral("; muted: true"))},
          {QStringLiteral("white-palette"), wash(whitePalette)},
          // A palette of two colours or fewer reads as none (it looks like "no-palette"); three is the
          // fewest that tint the wash.
          {QStringLiteral("three-colours"),
           wash(QStringLiteral(R"(palette: ({colours: ["red", "blue", "#20a040"], base: "red"}))"))}}},
        {QStringLiteral("covers"), 820, 140, {{QStringLiteral("all"), covers()}}},
        {QStringLiteral("grid"),
         660,
         460,
         // The rows take the cells' height once the first cells are made, a frame after the first.
         {{QStringLiteral("rest"), grid(false), {}, gridSettleMs},
          {QStringLiteral("hover"), grid(true), QStringLiteral("hovered"), gridSettleMs}}},
        {QStringLiteral("status-line"),
         480,
         28,
         {{QStringLiteral("album"), statusLine(QStringLiteral("12, 2950, 2, 1"))},
          {QStringLiteral("downloading"), statusLine(QStringLiteral("1234, 312000, undefined, 98, 5000000, 3, 12"))},
          {QStringLiteral("downloaded"), statusLine(QStringLiteral("1, 210, 1, 1, 48000000"))}}},
        {QStringLiteral("scrubber"),
         320,
         60,
         {{QStringLiteral("playing"), scrubber(QStringLiteral("duration: 240; position: () => 75"))},
          {QStringLiteral("no-duration"), scrubber(QStringLiteral("position: () => 75"))},
          {QStringLiteral("long"), scrubber(QStringLiteral("duration: 7325; position: () => 3600"))}}},
    };
}

// Stays below the palettes: constants of one source file are constructed from top to bottom, and
// foundationCases reads both.
const GalleryCaseSet foundation{foundationCases};

} // namespace

} // namespace ostrel::gallery
