// The track table's vocabulary: column texts, stored layouts, the drag payload, column fitting and the
// rows' shared cell texts.
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelUI/table/ColumnFit.h"
#include "OstrelUI/table/StoredColumns.h"
#include "OstrelUI/table/TrackCellTexts.h"
#include "OstrelUI/table/TrackDragPayload.h"
#include "TableTestTracks.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <set>

using namespace ostrel;
using ostrel::test::tableTrack;

// These tests pin what the track table shows, stores and hands over in a drag. A column's raw
// value is its identifier in stored layouts, while its header and menu titles are only for
// display. A StoredColumns layout goes through JSON and a settings store, and fitColumns then
// takes its widths as fixed while it shares out the rest of the table. Decoders refuse a malformed
// input as a whole instead of keeping the readable part. The last tests measure real fonts, so
// their expectations are relative to measured widths and not fixed pixel numbers.
TEST(TrackColumn, titlesAlignmentAndIdentifiers)
{
    const struct {
        TrackColumn column;
        const char *raw, *header, *menu;
        bool trailing;
    } cases[] = {
        {TrackColumn::number, "number", "#", "Number", true},
        {TrackColumn::title, "title", "Title", "Title", false},
        {TrackColumn::lastPlayed, "lastPlayed", "Last played", "Last played", false},
        {TrackColumn::time, "time", "Time", "Time", true},
        {TrackColumn::favourite, "favourite", "\u2661", "Favourite", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rawValue(c.column), c.raw);
        // The raw value must lead back to the same column, since stored layouts are read through
        // it.
        EXPECT_EQ(fromRawValue<TrackColumn>(c.raw), c.column);
        EXPECT_EQ(trackColumns::headerTitle(c.column), c.header);
        EXPECT_EQ(trackColumns::menuTitle(c.column), c.menu);
        EXPECT_EQ(trackColumns::isTrailing(c.column), c.trailing) << c.raw;
    }
    // "Title" is the header text; the raw value is "title", and the lookup is case-sensitive.
    EXPECT_FALSE(fromRawValue<TrackColumn>("Title"));
    // A new column has to change this count too.
    EXPECT_EQ(trackColumns::all().size(), 11u);
}

TEST(TrackColumn, cellTexts)
{
    Track full = tableTrack("a", "Song");
    full.setArtist("Artist");
    full.setAlbumTitle("Album");
    full.setYear(1999);
    full.setGenres(std::vector<std::string>{"Jazz", "Soul"});
    // Fractions of a second are dropped, not rounded: 125.9 reads 2:05, where rounding would give
    // 2:06.
    full.setDuration(125.9);
    full.setPlayCount(12);
    full.setFormat(AudioFormat{.codec = "flac", .bitDepth = 16, .sampleRate = 44100, .isLossless = true});
    // This track has a play count of zero and an empty genre list, not just unset fields. Both
    // must read as an empty cell, so no "0" appears under plays.
    Track bare = tableTrack("b", "Bare");
    bare.setPlayCount(0);
    bare.setGenres(std::vector<std::string>{});

    // The number and favourite columns have no text even for the full track; a row's number is
    // handed to its cells separately. The format cell turns the codec to upper case and 44100 Hz
    // into 44.1. The rows hold references, so both tracks must outlive the table.
    const struct {
        TrackColumn column;
        const Track &track;
        const char *text;
    } cases[] = {
        {TrackColumn::number, full, ""},          {TrackColumn::favourite, full, ""},
        {TrackColumn::title, full, "Song"},       {TrackColumn::artist, full, "Artist"},
        {TrackColumn::album, full, "Album"},      {TrackColumn::year, full, "1999"},
        {TrackColumn::genre, full, "Jazz, Soul"}, {TrackColumn::time, full, "2:05"},
        {TrackColumn::plays, full, "12"},         {TrackColumn::format, full, "FLAC 44.1 / 16"},
        {TrackColumn::artist, bare, ""},          {TrackColumn::plays, bare, ""},
        {TrackColumn::genre, bare, ""},           {TrackColumn::time, bare, ""},
        {TrackColumn::format, bare, ""},          {TrackColumn::lastPlayed, bare, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trackColumns::cellText(c.column, c.track), c.text) << rawValue(c.column);
}

TEST(TrackColumn, lastPlayedReadsDayMonthAndYearOfTheLocale)
{
    // The day shown depends on the time zone: noon UTC is already 6 March in zones twelve or more
    // hours ahead. The variable stays set for the rest of the process.
    qputenv("TZ", "UTC");
    const Date date = Date::fromUnixSeconds(1709640000); // 2024-03-05 12:00 UTC
    EXPECT_EQ(trackColumns::lastPlayedText(date, "en_US"), "Mar 5, 2024");
    EXPECT_EQ(trackColumns::lastPlayedText(date, "en_GB"), "5 Mar 2024");
    // A date that is not a number gives an empty cell, not an error text.
    EXPECT_EQ(trackColumns::lastPlayedText(Date{std::numeric_limits<double>::quiet_NaN()}, "en_US"), "");
}

TEST(StoredColumns, everyKindHasItsOwnKey)
{
    std::set<std::string> keys;
    for (TrackTableKind kind :
         {TrackTableKind::album, TrackTableKind::playlist, TrackTableKind::artist, TrackTableKind::list})
        keys.insert(StoredColumns::key(kind));
    // Two kinds sharing a key would shrink the set and fail here. Saved layouts are found under
    // these literal names, so renaming one loses the layouts people already have.
    EXPECT_EQ(keys, (std::set<std::string>{"ostrel.mac.columns.album", "ostrel.mac.columns.artist",
                                           "ostrel.mac.columns.list", "ostrel.mac.columns.playlist"}));
}

TEST(StoredColumns, encodesWidthsAsAlternatingArrayAndVisibleOnlyWhenPresent)
{
    // Widths are one flat array in which each column's raw value is followed by its number. A
    // layout without a visible list leaves that key out altogether.
    EXPECT_EQ(StoredColumns::encode({std::nullopt, {{TrackColumn::title, 240}}}).value(),
              R"({"widths":["title",240.0]})");
    // An empty widths array is still written, because decode() refuses a layout without that key.
    EXPECT_EQ(StoredColumns::encode({std::vector{TrackColumn::number, TrackColumn::time}, {}}).value(),
              R"({"visible":["number","time"],"widths":[]})");
    // JSON has no infinity, so the whole encoding fails instead of writing a file that could not
    // be read back.
    EXPECT_FALSE(
        StoredColumns::encode({std::nullopt, {{TrackColumn::artist, std::numeric_limits<double>::infinity()}}}));

    const StoredColumns layout{std::vector{TrackColumn::title, TrackColumn::year},
                               {{TrackColumn::artist, 180.5}, {TrackColumn::year, 60}}};
    EXPECT_EQ(StoredColumns::decode(*StoredColumns::encode(layout)), layout);
}

TEST(StoredColumns, decodesStrictly)
{
    // One bad entry refuses the whole layout: an unknown column in either list, a name without its
    // width, a width given as text, or widths as an object. A null visible list is accepted and a
    // missing one too, but widths must be present.
    const struct {
        const char *json;
        bool readable;
    } cases[] = {
        {R"({"widths":["title",240]})", true},
        {R"({"visible":null,"widths":[]})", true},
        {R"({"visible":["number","title"],"widths":["artist",180.5]})", true},
        {R"({"visible":["number","rating"],"widths":[]})", false},
        {R"({"visible":["number"]})", false},
        {R"({"widths":{"title":240}})", false},
        {R"({"widths":["title"]})", false},
        {R"({"widths":["title","240"]})", false},
        {R"({"widths":["cover",240]})", false},
        {R"({"visible":"title","widths":[]})", false},
        {R"([])", false},
        {R"({"widths":[)", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoredColumns::decode(QByteArray(c.json)).has_value(), c.readable) << c.json;
}

TEST(StoredColumns, storedWidthsAreClampedAndNonFiniteOnesAbsent)
{
    // A width out of range does not make the layout unreadable. The 3 reads back as 44, the 9000
    // as 2000, and 120 is within the limits and stays.
    const std::optional<StoredColumns> layout =
        StoredColumns::decode(R"({"widths":["album",3,"year",9000,"genre",120]})");
    ASSERT_TRUE(layout);
    // Built directly and not decoded, so it is width() itself that must turn down non-finite
    // numbers. Negative infinity counts as no width and is not clamped up to 44.
    const StoredColumns broken{std::nullopt,
                               {{TrackColumn::artist, std::numeric_limits<double>::quiet_NaN()},
                                {TrackColumn::album, -std::numeric_limits<double>::infinity()}}};
    EXPECT_FALSE(broken.width(TrackColumn::artist));
    EXPECT_FALSE(broken.width(TrackColumn::album));
    EXPECT_EQ(layout->width(TrackColumn::album), 44);
    EXPECT_EQ(layout->width(TrackColumn::year), 2000);
    EXPECT_EQ(layout->width(TrackColumn::genre), 120);
}

TEST(StoredColumns, loadAndSaveThroughTheSettingsStore)
{
    MemorySettingsStore store;
    EXPECT_FALSE(StoredColumns::load(TrackTableKind::album, store));
    const StoredColumns layout{std::nullopt, {{TrackColumn::artist, 250}}};
    StoredColumns::save(layout, TrackTableKind::album, store);
    EXPECT_EQ(StoredColumns::load(TrackTableKind::album, store), layout);
    // The kinds do not fall back on one another: a layout saved for albums leaves playlists
    // without one.
    EXPECT_FALSE(StoredColumns::load(TrackTableKind::playlist, store));
    // The failed loads above must not have written anything, so the saved layout's key is the only
    // one.
    EXPECT_EQ(store.keys(), std::vector<std::string>{"ostrel.mac.columns.album"});

    // Bytes that cannot be decoded load the same way as no layout at all.
    store.setBytes("ostrel.mac.columns.list", R"({"visible":["nope"],"widths":[]})");
    EXPECT_FALSE(StoredColumns::load(TrackTableKind::list, store));
    // The JSON is valid here, but it was stored as a string and load() accepts only bytes.
    store.setString("ostrel.mac.columns.artist", R"({"widths":[]})"); // text, not bytes
    EXPECT_FALSE(StoredColumns::load(TrackTableKind::artist, store));
}

TEST(TrackDragPayload, encodesIdsInRowOrderAndDecodesBack)
{
    const std::vector<ItemID> ids{ItemID::jellyfin("a1"), ItemID::jellyfin("b2")};
    const QByteArray bytes = TrackDragPayload::encode(ids);
    // The exact bytes matter, because both ends of a drag have to agree on the key names and on
    // the order of the ids.
    EXPECT_EQ(bytes, R"({"ids":[{"kind":"jellyfin","rawValue":"a1"},{"kind":"jellyfin","rawValue":"b2"}]})");
    EXPECT_EQ(TrackDragPayload::decode(bytes), ids);
    // Rows come back in the order given, 3 before 1, and are not sorted.
    EXPECT_EQ(TrackDragPayload::decodeRows(TrackDragPayload::encodeRows({3, 1})), (std::vector<int64_t>{3, 1}));
    EXPECT_EQ(TrackDragPayload::tracksMimeType, QStringLiteral("dev.tolvane.ostrel.tracks"));
    EXPECT_EQ(TrackDragPayload::tableRowsMimeType, QStringLiteral("dev.tolvane.ostrel.table-rows"));
}

TEST(TrackDragPayload, refusesAnythingElse)
{
    // A single bad id refuses the whole payload: an unknown kind, a raw value that is not text, or
    // a missing one. The list must also stand under "ids", so a bare array is refused.
    const char *tracks[] = {
        "",
        "not json",
        R"({"ids":"a1"})",
        R"({"ids":[{"kind":"plex","rawValue":"a1"}]})",
        R"({"ids":[{"kind":"jellyfin","rawValue":7}]})",
        R"({"ids":[{"kind":"jellyfin"}]})",
        R"({"items":[]})",
        R"([{"kind":"jellyfin","rawValue":"a1"}])",
    };
    for (const char *text : tracks)
        EXPECT_FALSE(TrackDragPayload::decode(QByteArray(text))) << text;
    // Rows must be a flat array of whole numbers. Neither 1.5, "1" nor true is converted to a row.
    const char *rows[] = {"", "[1.5]", R"(["1"])", "{}", "[true]", "[[1]]", "1", "[1,"};
    for (const char *text : rows)
        EXPECT_FALSE(TrackDragPayload::decodeRows(QByteArray(text))) << text;
    EXPECT_FALSE(TrackDragPayload::decodeRows(QByteArray(TrackDragPayload::maximumBytes + 1, ' ')));
}

TEST(ColumnFit, fillsTheWidthAndShavesTheWidestColumns)
{
    const std::vector<TrackColumn> columns{TrackColumn::number, TrackColumn::title, TrackColumn::artist,
                                           TrackColumn::time, TrackColumn::favourite};
    const StoredColumns resized{std::nullopt, {{TrackColumn::artist, 250}}};
    // Without stored widths the columns start at 44, 140, 180, 56 and 52, and the title takes what
    // is left: 700 − (44 + 180 + 56 + 52) = 368. At 400 the sum of 472 is 72 too much, and the
    // artist gives all of it, 180 − 72 = 108. At 100 the floor of 44 wins over fitting, so the
    // columns add up to 220. The gutter and the scroller come off first: 700 − 24 − 15 − 332 =
    // 329.
    const struct {
        const char *name;
        double width, gutter, scroller;
        const StoredColumns *stored;
        std::vector<double> widths;
    } cases[] = {
        {"wide", 700, 0, 0, nullptr, {44, 368, 180, 56, 52}},
        {"narrow shaves the widest", 400, 0, 0, nullptr, {44, 140, 108, 56, 52}},
        {"very narrow stops at 44", 100, 0, 0, nullptr, {44, 44, 44, 44, 44}},
        {"no width yet", 0, 0, 0, nullptr, {44, 140, 180, 56, 52}},
        {"gutter and scroller", 700, 24, 15, nullptr, {44, 329, 180, 56, 52}},
        {"stored width", 700, 0, 0, &resized, {44, 298, 250, 56, 52}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fitColumns({columns, c.width, c.gutter, c.scroller, c.stored}), c.widths) << c.name;
}

TEST(ColumnFit, givesTheRoomTextColumnsLeaveToTitlesThatDoNotFit)
{
    using C = TrackColumn;
    const std::vector<C> plain{C::number, C::title, C::artist, C::time, C::favourite};
    const std::vector<C> wide{C::number, C::title, C::artist, C::album, C::year, C::genre, C::time, C::favourite};
    // The stored 180 equals the width the artist gets by default. It makes the same numbers behave
    // differently: a stored width is never taken as spare room.
    const StoredColumns resized{std::nullopt, {{C::artist, 180}}};
    // The title takes only what it lacks. At 476 it has 144, so a 250-wide text needs 106 more and
    // the artist goes from 180 to 74, although its text would fit in 70. When the artist needs 120
    // it can give only 60, so the title stops at 204 and stays elided. A 20-wide artist text still
    // leaves that column 44, which gives the title 136 more.
    const struct {
        const char *name;
        std::vector<C> columns;
        double width;
        std::vector<double> content; // the widest text of each column, 0 where not known
        const StoredColumns *stored;
        std::vector<double> widths;
    } cases[] = {
        // 476 wide: the title gets 144 and elides its 250-wide text while the artist needs 70 of 180.
        {"narrow: the artist's spare room", plain, 476, {0, 250, 70, 0, 0}, nullptr, {44, 250, 74, 56, 52}},
        {"the artist keeps what its text needs", plain, 476, {0, 300, 120, 0, 0}, nullptr, {44, 204, 120, 56, 52}},
        {"no text column is shrunk below 44", plain, 476, {0, 400, 20, 0, 0}, nullptr, {44, 280, 44, 56, 52}},
        {"a title that fits changes nothing", plain, 476, {0, 120, 70, 0, 0}, nullptr, {44, 144, 180, 56, 52}},
        {"wide enough already", plain, 900, {0, 500, 70, 0, 0}, nullptr, {44, 568, 180, 56, 52}},
        {"texts not known", plain, 476, {}, nullptr, {44, 144, 180, 56, 52}},
        {"a width the person set is kept", plain, 476, {0, 250, 70, 0, 0}, &resized, {44, 144, 180, 56, 52}},
        // 800 wide: artist, album and genre are shaved to 150, 151 and 151, the title gets 140.
        {"several givers, title first, then the album",
         wide,
         800,
         {0, 300, 80, 200, 0, 60, 0, 0},
         nullptr,
         {44, 300, 80, 152, 56, 60, 56, 52}},
    };
    // In the last case the title lacks 160. The artist can spare 150 − 80 = 70 and the genre 151 −
    // 60 = 91, together 161. The title takes 160 of it, and the 1 left over goes to the album,
    // which also lacks room, making it 152. The widths still add up to 800.
    for (const auto &c : cases)
        EXPECT_EQ(fitColumns({c.columns, c.width, 0, 0, c.stored, c.content}), c.widths) << c.name;
}

// A text is shaped once per room: the same text in a narrower column is elided to that column, not
// handed the wider column's shape, and a text that fits keeps its full width at any larger room.
TEST(TrackCellTexts, shapesEachTextOncePerRoomAndElidesToTheRoom)
{
    TrackCellTexts texts;
    QFont font;
    font.setPixelSize(13);
    const QString title = QStringLiteral("Some Day My Prince Will Come");
    // Measured with the font that is handed to shaped(), so the rooms below are wide or narrow on
    // any machine, whatever font it resolves to.
    const double full = QFontMetricsF(font).horizontalAdvance(title);

    const TrackCellTexts::Shaped &wide = texts.shaped(title, full + 40, font);
    EXPECT_EQ(wide.text.text(), title);
    EXPECT_NEAR(wide.width, full, 1);
    // A copy, so that the comparison does not depend on the reference staying valid through
    // another call. QStaticText is implicitly shared, which makes the copy cheap.
    const QStaticText shared = wide.text;
    EXPECT_EQ(texts.shaped(title, full + 40, font).text, shared) << "the same text and room come from the table";

    const double narrow = full / 2;
    const TrackCellTexts::Shaped &elided = texts.shaped(title, narrow, font);
    EXPECT_TRUE(elided.text.text().endsWith(QChar(0x2026))) << elided.text.text().toStdString();
    EXPECT_LE(elided.width, narrow);
    // Asked again after the narrow room, so a table that kept one shape per text would return the
    // elided one here.
    EXPECT_EQ(texts.shaped(title, full + 40, font).text.text(), title) << "the wider room keeps its own shape";

    // The room of 1000 is ample for the title, so the greater width comes from the font alone. If
    // the font were not part of the lookup, the 13-pixel shape that already fits would be
    // returned.
    QFont larger = font;
    larger.setPixelSize(20);
    EXPECT_GT(texts.shaped(title, 1000, larger).width, full + 1) << "another font shapes again";
}

// A text cut at either end keeps no space between the ellipsis and its words: a room that just takes
// "… Ferryman's Daughter" shows "…Ferryman's Daughter".
TEST(TrackCellTexts, noSpaceStandsByTheEllipsisAtEitherEnd)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const QString title = QStringLiteral("The Ferryman's Daughter");
    // The room is measured for the text with the space, but the text shown has none. The result is
    // therefore narrower than its room, and no further letter may be lost for it.
    const struct {
        Qt::TextElideMode elide;
        QString fitted; // what the room is measured for
        QString shown;
    } cases[] = {
        {Qt::ElideLeft, QStringLiteral("\u2026 Ferryman's Daughter"), QStringLiteral("\u2026Ferryman's Daughter")},
        {Qt::ElideRight, QStringLiteral("The Ferryman's \u2026"), QStringLiteral("The Ferryman's\u2026")},
    };
    for (const auto &c : cases) {
        // A new table for each case, so neither can be given a shape the other one made.
        TrackCellTexts texts;
        // The extra half pixel keeps rounding in the measurement from costing one more character.
        const double room = metrics.horizontalAdvance(c.fitted) + 0.5;
        // The earlier test leaves the last argument out and finds its ellipsis at the end;
        // ElideLeft has to be asked for.
        const TrackCellTexts::Shaped &shaped = texts.shaped(title, room, font, c.elide);
        EXPECT_EQ(shaped.text.text().toStdString(), c.shown.toStdString());
        EXPECT_LE(shaped.width, room);
    }
}
