/*
 * Builds a fixed music library as Jellyfin JSON items and answers HTTP requests from it. The
 * constructor turns the tables into item lists once; after that they are read without a lock, and
 * the query code passes pointers into them. The two playlists' entries are what edits change, so
 * they sit behind a mutex. A read request is routed by path, gathers candidate items, filters
 * them, sorts them and then cuts out one page. The name functions at the end compute, from the
 * same tables, the lists a test can expect to see.
 */
#include "tests/e2e/ShapedLibrary.h"

#include "tests/support/Fixtures.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace ostrel::test {

namespace {

using json = nlohmann::json;
using Response = FakeJellyfin::Response;

// A Jellyfin id: 32 hexadecimal digits, here a kind digit and a number.
std::string jellyfinID(char kind, int number)
{
    // One kind character, 31 padded digits and the terminating zero fill the 33 bytes exactly.
    // ('b', 12) gives "b", thirty zeros and "c". The kind keeps ids of different item types apart
    // even when their numbers are equal.
    char text[33];
    std::snprintf(text, sizeof text, "%c%031x", kind, number);
    return text;
}

// The tables. A sort name is what Jellyfin's SortName holds: lower case, without a leading article or
// accents in Latin; other scripts as written.
struct ArtistRow {
    const char *name;
    const char *sortName;
    bool favourite;
};

// A row's position is its identity: AlbumRow::artist and compilationArtists refer to it by index,
// and the artist's id is made from index + 1. Append new rows at the end; inserting one shifts
// each later reference and id.
const ArtistRow artistTable[] = {
    {"Various Artists", "various artists", false},   {"Léa Marchetti", "lea marchetti", true},
    {"The Harbour Lights", "harbour lights", false}, {"Зимний Сад", "зимний сад", false},
    {"Αιγαίο Κουαρτέτο", "αιγαίο κουαρτέτο", false}, {"夜行列車", "夜行列車", false},
    {"فرقة الرمال", "فرقة الرمال", false},           {"שחר כחול", "שחר כחול", false},
    {"Orla Brennagh", "orla brennagh", false},       {"Miro Tavčar", "miro tavcar", false},
};
// An album whose artist has this index is a compilation. Its tracks then take their artists from
// compilationArtists instead of from the album.
constexpr int variousArtists = 0;

// Addressed by index from AlbumRow::genres, with ids made from index + 1. The constructor also
// tests for index 5, "Soundtrack", by number, so that entry has to keep its place.
const char *const genreTable[] = {"Pop", "Electronic", "Jazz", "Rock", "Classical", "Soundtrack", "Folk", "World"};

struct AlbumRow {
    const char *name;
    const char *sortName;
    int artist; // in artistTable
    int year;
    std::vector<int> genres;          // in genreTable
    std::vector<const char *> tracks; // disc 1, then disc 2 after a nullptr
    bool favourite;
};

// In no particular order: the server sorts.
const std::vector<AlbumRow> &albumTable()
{
    // Row order is not free of effects, although listings are sorted. The position gives the album
    // id, the creation date and which first tracks are favourites, and the running track count
    // gives the track ids, lengths and compilation artists. Moving a row changes all of these for
    // the rows it passes.
    static const std::vector<AlbumRow> table{
        {"Summer Signals '88",
         "summer signals '88",
         variousArtists,
         1988,
         {0},
         {"Radio Sunburn", "Tape Deck Heart", "Coastline Static"},
         false},
        {"Midnight Ferry OST",
         "midnight ferry ost",
         variousArtists,
         1997,
         {1},
         {"Harbour Exit", "Deck Lights", "Foghorn Waltz"},
         false},
        {"Blue Hours", "blue hours", 2, 2004, {2}, {"Lantern Walk", "Quiet Quay", "Low Tide Blues"}, true},
        {"Static Bloom", "static bloom", 2, 2011, {3}, {"Petal Noise", "Feedback Garden", "Overgrown"}, false},
        {"Études pour la nuit",
         "etudes pour la nuit",
         1,
         2016,
         {4},
         {"Première étude", "Deuxième étude", "Nocturne à l'aube"},
         false},
        {"Café des Âmes", "cafe des ames", 1, 2019, {2}, {"Crème brûlée", "Où es-tu", "Déjà minuit"}, false},
        {"Glass Harbour (Original Motion Picture Soundtrack)",
         "glass harbour (original motion picture soundtrack)",
         8,
         2015,
         {4},
         {"Main Title", "The Lighthouse Keeper", "End Credits"},
         false},
        {"Ember Road", "ember road", 8, 2020, {5}, {"Ashes at Dawn", "The Long Road", "Embers"}, false},
        {"Afterimage: The Complete Sessions",
         "afterimage: the complete sessions",
         9,
         2008,
         {2},
         {"Take One", "Take Two", "Take Three", nullptr, "Alternate One", "Alternate Two", "Studio Chatter"},
         false},
        {"Северный ветер", "северный ветер", 3, 2013, {6}, {"Метель", "Дорога домой", "Белая ночь"}, false},
        {"Θάλασσα του Νότου", "θάλασσα του νότου", 4, 2010, {7}, {"Αύρα", "Κύματα", "Λιμάνι"}, false},
        {"夜明けの駅", "夜明けの駅", 5, 2021, {1}, {"始発列車", "青い線路", "朝の光"}, true},
        {"ليالي الرمل", "ليالي الرمل", 6, 2018, {7}, {"قمر الصحراء", "رياح الليل", "الواحة"}, false},
        {"אור ראשון", "אור ראשון", 7, 2022, {3}, {"בוקר", "שביל", "חוף"}, false},
    };
    return table;
}

// Track artists of the compilations, in turn.
constexpr int compilationArtists[] = {2, 1, 8, 9, 3, 5};

// Far more than the 45 tracks of the table, so tracks repeat within the playlist and an entry
// can't be identified by its track.
constexpr int longPlaylistEntries = 5000;
const std::string longPlaylistName = "Long Drive Home";
const std::string shortPlaylist = "Sunday Morning";

// Goes through QString because lower-casing has to work on Cyrillic, Greek and accented letters,
// which a bytewise tolower would leave alone in UTF-8. Accents stay: "Première étude" becomes
// "première étude".
std::string lowerText(const std::string &text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

// Splits at commas and drops empty pieces: "a,,b" gives "a" and "b", and an empty text gives no
// pieces.
std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma find returns npos, which min turns into the end of the text. The
        // last piece is then taken and start passes the size, which ends the loop.
        const std::size_t stop = std::min(text.find(',', start), text.size());
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return pieces;
}

// Writes one page of an already filtered and sorted list. TotalRecordCount is the size of the
// whole list, not of the page, so a client can tell how much is left to fetch.
std::string page(const std::vector<const json *> &items, std::size_t start, std::optional<std::size_t> limit)
{
    json list = json::array();
    // Without a limit the page runs to the end. A start at or past the end leaves the loop without
    // a pass and gives an empty page with the full total: 14 items, start 10 and limit 10 give
    // items 10 to 13.
    const std::size_t end = limit ? std::min(items.size(), start + *limit) : items.size();
    for (std::size_t index = start; index < end; ++index)
        list.push_back(*items[index]);
    return json{{"Items", std::move(list)}, {"TotalRecordCount", items.size()}, {"StartIndex", start}}.dump();
}

// Reads a non-negative decimal number. A missing or empty text, a sign or any other character
// gives nullopt, which callers treat as "not given" or, for a move, as a bad request.
std::optional<std::size_t> number(const std::optional<std::string> &text)
{
    if (!text || text->empty() || !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoul(*text);
}

// True when at least one of the {Name, Id} objects has an id in the set. An empty set matches
// nothing, and neither does a value that is not an array.
bool holdsID(const json &namedItems, const std::set<std::string> &ids)
{
    if (!namedItems.is_array())
        return false;
    return std::any_of(namedItems.begin(), namedItems.end(),
                       [&](const json &named) { return ids.contains(named.value("Id", "")); });
}

// Orders items by Jellyfin's sortBy and sortOrder (stable; keys it does not know keep the order).
void sortItems(std::vector<const json *> &items, const std::string &sortBy, const std::string &sortOrder)
{
    const std::vector<std::string> keys = split(sortBy);
    const std::vector<std::string> orders = split(sortOrder);
    const auto compare = [&](const json *a, const json *b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string &key = keys[k];
            // Orders pair with keys by position, and a key without its own order ascends.
            // "ProductionYear,SortName" with "Descending" sorts newest first and, within a year,
            // by name from A.
            const bool descending = k < orders.size() && orders[k] == "Descending";
            int order = 0;
            if (key == "SortName" || key == "Name" || key == "AlbumArtist" || key == "DateCreated") {
                const std::string field = key == "SortName" ? "SortName" : key;
                // Text is compared by its lower-cased UTF-8 bytes, so Latin names come before
                // Greek, Cyrillic, Hebrew, Arabic and Japanese ones. Dates sort correctly as text
                // because they share one fixed-width format. An item without the field counts as
                // empty and comes first when ascending.
                const std::string left = lowerText(a->value(field, "")), right = lowerText(b->value(field, ""));
                order = left < right ? -1 : left > right ? 1 : 0;
            } else if (key == "ProductionYear" || key == "ParentIndexNumber" || key == "IndexNumber") {
                const int left = a->value(key, 0), right = b->value(key, 0);
                order = left < right ? -1 : left > right ? 1 : 0;
            }
            // The first key that tells the two apart decides; later keys matter just for ties.
            if (order != 0)
                return descending ? order > 0 : order < 0;
        }
        // Equal items must compare false in both directions, also when descending, or the
        // comparison would not be a valid ordering for stable_sort.
        return false;
    };
    std::stable_sort(items.begin(), items.end(), compare);
}

} // namespace

// What the library holds behind the public class. The item lists, the albums and the music view
// are filled by the constructor and not changed afterwards, which is why pointers to their
// elements stay valid and reading them needs no lock.
struct ShapedLibrary::State {
    std::vector<Album> albums; // name order
    std::vector<json> albumItems, trackItems, artistItems, genreItems;
    json musicView;
    std::string musicViewID = jellyfinID('f', 1);

    // Mutable so that the const playlists() can take it. It is not recursive: makeEntry, entriesOf
    // and playlistItem do not lock, and after construction their callers hold it already.
    mutable std::mutex lock; // guards the entries below
    // One place in a playlist. It has an id of its own because the same track may occur many
    // times, and a removal or move must hit just one of them.
    struct Entry {
        std::string id;
        std::size_t track; // in trackItems
    };
    std::vector<Entry> longEntries;
    std::vector<Entry> shortEntries;
    // Counts up across both playlists and never goes back, so the id of a removed entry is not
    // given out again.
    int nextEntry = 1;

    Entry makeEntry(std::size_t track) { return Entry{jellyfinID('e', nextEntry++), track}; }
    // Returns nullptr for an unknown playlist. The caller must hold the lock for as long as it
    // uses the result, since an edit may change the vector.
    std::vector<Entry> *entriesOf(const std::string &playlist)
    {
        if (playlist == playlistID())
            return &longEntries;
        if (playlist == jellyfinID('p', 2))
            return &shortEntries;
        return nullptr;
    }
    // The playlists as they are now (their entries change).
    std::vector<json> playlists() const
    {
        const std::lock_guard guard(lock);
        return {playlistItem(playlistID(), longPlaylistName, longEntries),
                playlistItem(jellyfinID('p', 2), shortPlaylist, shortEntries)};
    }
    // Searches the fixed lists one after the other and returns a pointer into State, or nullptr.
    // Playlists are not among them, because their items are built afresh for each request;
    // answer() looks those up itself.
    const json *byID(const std::string &id) const
    {
        for (const std::vector<json> *list : {&albumItems, &trackItems, &artistItems, &genreItems})
            for (const json &item : *list)
                if (item.value("Id", "") == id)
                    return &item;
        return nullptr;
    }
    // Derives the count and the total length from the entries at the time of the call, so both
    // follow each edit. There is no SortName, so a sort by that key sees playlists as having an
    // empty name.
    json playlistItem(const std::string &id, const std::string &name, const std::vector<Entry> &entries) const
    {
        int64_t ticks = 0;
        for (const Entry &entry : entries)
            ticks += trackItems[entry.track].value("RunTimeTicks", int64_t(0));
        return json{{"Name", name},
                    {"Id", id},
                    {"Type", "Playlist"},
                    {"IsFolder", true},
                    {"ChildCount", entries.size()},
                    {"RunTimeTicks", ticks},
                    {"MediaType", "Audio"},
                    {"DateCreated", "2024-03-01T10:00:00.0000000Z"}};
    }
};

ShapedLibrary::ShapedLibrary() : m_state(std::make_unique<State>())
{
    State &state = *m_state;
    const auto named = [](const std::string &name, const std::string &id) { return json{{"Name", name}, {"Id", id}}; };
    const auto artistRef = [&](int artist) { return named(artistTable[artist].name, jellyfinID('a', artist + 1)); };

    // Sorts indexes instead of rows, because ids come from the table position. The items keep
    // table order while the public album list follows this one. The sort names are already lower
    // case, so the result agrees with what sortItems makes of SortName.
    std::vector<std::size_t> order(albumTable().size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        // Wrapped in std::string to compare the text; comparing the two pointers would order them
        // by address.
        return std::string(albumTable()[a].sortName) < std::string(albumTable()[b].sortName);
    });

    // Collected per album artist as the albums are read. Artists who merely appear on a
    // compilation's tracks get neither a genre nor an album count from it. The set removes
    // duplicates and puts the genre names in alphabetical order.
    std::vector<std::set<std::string>> artistGenres(std::size(artistTable));
    std::vector<int> artistAlbums(std::size(artistTable), 0);
    // Runs on across albums and starts at 1 with the first track, so it serves as the number in
    // each track's id.
    int trackNumber = 0;
    for (std::size_t at = 0; at < albumTable().size(); ++at) {
        const AlbumRow &row = albumTable()[at];
        const std::string albumID = jellyfinID('b', int(at) + 1);
        json genres = json::array(), genreItems = json::array();
        for (int genre : row.genres) {
            genres.push_back(genreTable[genre]);
            genreItems.push_back(named(genreTable[genre], jellyfinID('c', genre + 1)));
            artistGenres[std::size_t(row.artist)].insert(genreTable[genre]);
        }
        ++artistAlbums[std::size_t(row.artist)];
        int disc = 1, index = 0, count = 0;
        int64_t albumTicks = 0;
        for (const char *title : row.tracks) {
            // A nullptr starts the next disc: the index begins again while the count goes on.
            // "Afterimage: The Complete Sessions" has indexes 1 to 3 on each of its two discs and
            // a count of 6.
            if (!title) {
                ++disc;
                index = 0;
                continue;
            }
            ++index;
            ++count;
            ++trackNumber;
            // The track number walks through the table of six. Track 1 takes entry 1, which is
            // artist 1, Léa Marchetti; track 6 wraps round to entry 0, The Harbour Lights.
            const int trackArtist = row.artist == variousArtists
                                        ? compilationArtists[std::size_t(trackNumber) % std::size(compilationArtists)]
                                        : row.artist;
            // Gives each track a repeatable length between 150 and 329 seconds, at ten million
            // ticks a second. Track 1 gets 150 + 37 = 187 seconds; track 5 gets 150 + 185 % 180 =
            // 155.
            const int64_t ticks = int64_t(150 + (trackNumber * 37) % 180) * 10'000'000;
            albumTicks += ticks;
            // ParentId repeats the album id because that is what a parentId query compares. The
            // favourites are the opening tracks of the albums at positions 0, 3, 6, 9 and 12,
            // independent of whether the album itself is a favourite.
            state.trackItems.push_back(json{
                {"Name", title},
                {"Id", jellyfinID('d', trackNumber)},
                {"Type", "Audio"},
                {"MediaType", "Audio"},
                {"SortName", lowerText(title)},
                {"RunTimeTicks", ticks},
                {"AlbumId", albumID},
                {"ParentId", albumID},
                {"Album", row.name},
                {"AlbumArtist", artistTable[row.artist].name},
                {"AlbumArtists", json::array({artistRef(row.artist)})},
                {"Artists", json::array({artistTable[trackArtist].name})},
                {"ArtistItems", json::array({artistRef(trackArtist)})},
                {"IndexNumber", index},
                {"ParentIndexNumber", disc},
                {"ProductionYear", row.year},
                {"Genres", genres},
                {"GenreItems", genreItems},
                {"UserData", {{"IsFavorite", index == 1 && at % 3 == 0}, {"PlayCount", 0}}},
            });
        }
        char created[40];
        // Month and day come from the position: 0 gives 2024-01-01 and 11 gives 2024-12-12. The
        // month wraps after twelve rows, so position 12 becomes 2024-01-13, older than position 1.
        // The day stops at 27 and so exists in each month.
        std::snprintf(created, sizeof created, "2024-%02d-%02dT12:00:00.0000000Z", int(at % 12) + 1, int(at % 27) + 1);
        // Artists and ArtistItems name just the album artist, even for a compilation. The artists
        // of its tracks are found through the track items when answer() filters by artistIds.
        state.albumItems.push_back(json{
            {"Name", row.name},
            {"Id", albumID},
            {"Type", "MusicAlbum"},
            {"IsFolder", true},
            {"SortName", row.sortName},
            {"AlbumArtist", artistTable[row.artist].name},
            {"AlbumArtists", json::array({artistRef(row.artist)})},
            {"Artists", json::array({artistTable[row.artist].name})},
            {"ArtistItems", json::array({artistRef(row.artist)})},
            {"ProductionYear", row.year},
            {"PremiereDate", std::to_string(row.year) + "-05-01T00:00:00.0000000Z"},
            {"DateCreated", created},
            {"ChildCount", count},
            {"RunTimeTicks", albumTicks},
            {"Genres", genres},
            {"GenreItems", genreItems},
            {"ParentId", state.musicViewID},
            {"UserData", {{"IsFavorite", row.favourite}, {"PlayCount", 0}}},
        });
    }
    // Fills the expected-result list in name order. The id again uses the table position, so it
    // equals the id of the matching album item.
    for (std::size_t at : order) {
        const AlbumRow &row = albumTable()[at];
        Album album;
        album.id = jellyfinID('b', int(at) + 1);
        album.name = row.name;
        album.artist = artistTable[row.artist].name;
        album.compilation = row.artist == variousArtists;
        const std::string title = lowerText(row.name);
        // The space in " ost" keeps words such as "lost" or "frost" from matching. "Midnight Ferry
        // OST" and the Glass Harbour album are found by title, "Ember Road" by genre index 5.
        album.soundtrack = title.find("soundtrack") != std::string::npos ||
                           title.find("motion picture") != std::string::npos ||
                           title.find(" ost") != std::string::npos ||
                           std::find(row.genres.begin(), row.genres.end(), 5) != row.genres.end();
        for (int genre : row.genres)
            album.genres.push_back(genreTable[genre]);
        // The separators between discs are counted, so a list without a nullptr is one disc.
        album.discs = int(std::count(row.tracks.begin(), row.tracks.end(), nullptr)) + 1;
        state.albums.push_back(std::move(album));
    }
    for (std::size_t artist = 0; artist < std::size(artistTable); ++artist)
        state.artistItems.push_back(json{
            {"Name", artistTable[artist].name},
            {"Id", jellyfinID('a', int(artist) + 1)},
            {"Type", "MusicArtist"},
            {"IsFolder", true},
            {"SortName", artistTable[artist].sortName},
            {"Genres", json(std::vector<std::string>(artistGenres[artist].begin(), artistGenres[artist].end()))},
            {"AlbumCount", artistAlbums[artist]},
            {"UserData", {{"IsFavorite", artistTable[artist].favourite}}},
        });
    for (std::size_t genre = 0; genre < std::size(genreTable); ++genre) {
        int albums = 0;
        for (const AlbumRow &row : albumTable())
            albums += std::count(row.genres.begin(), row.genres.end(), int(genre)) ? 1 : 0;
        state.genreItems.push_back(json{{"Name", genreTable[genre]},
                                        {"Id", jellyfinID('c', int(genre) + 1)},
                                        {"Type", "MusicGenre"},
                                        {"SortName", lowerText(genreTable[genre])},
                                        {"AlbumCount", albums}});
    }
    state.musicView = json{{"Name", "Music"},
                           {"Id", state.musicViewID},
                           {"Type", "CollectionFolder"},
                           {"CollectionType", "music"},
                           {"IsFolder", true}};
    // The long playlist runs through the library's tracks again and again; the short one holds three.
    for (int entry = 0; entry < longPlaylistEntries; ++entry)
        state.longEntries.push_back(state.makeEntry(std::size_t(entry) % state.trackItems.size()));
    // These indexes give "Tape Deck Heart", "Nocturne à l'aube" and "Метель". The entries are made
    // after the long playlist's, so their ids carry on from number 5001.
    for (std::size_t track : {std::size_t(1), std::size_t(14), std::size_t(30)})
        state.shortEntries.push_back(state.makeEntry(track % state.trackItems.size()));
}

// Defined here, where State is complete; the unique_ptr cannot delete it in the header, where it
// is just declared.
ShapedLibrary::~ShapedLibrary() = default;

void ShapedLibrary::install(FakeJellyfin &fake)
{
    // The callback keeps a bare this pointer, so every request that reaches the fallback is
    // answered from this object's current state.
    fake.setFallback([this](const FakeJellyfin::Request &request) { return answer(request); });
    // One clip is served for each track, so the length of the audio does not follow the
    // RunTimeTicks of the item.
    const QByteArray audio = silentWav(60);
    for (const json &track : m_state->trackItems)
        fake.serveFile("/Audio/" + track.value("Id", "") + "/universal", audio, "audio/wav");
}

FakeJellyfin::Response ShapedLibrary::answer(const FakeJellyfin::Request &request) const
{
    // The method is const, yet it can change the playlists, because constness does not pass
    // through the unique_ptr. The lock is what protects these edits.
    State &state = *m_state;
    const std::string &path = request.path;
    const std::string playlistsPrefix = "/Playlists/";

    // The playlists' edits: entries removed, moved or added.
    if (request.method != "GET") {
        if (path.starts_with(playlistsPrefix)) {
            // Held until the edit is finished, so a concurrent read sees the playlist before or
            // after it, never halfway.
            const std::lock_guard lock(state.lock);
            const std::string rest = path.substr(playlistsPrefix.size());
            // The id ends at the first slash: "<id>/Items/<entry>/Move/3" gives "<id>". Without a
            // slash find returns npos and the whole rest is the id.
            const std::string id = rest.substr(0, rest.find('/'));
            std::vector<State::Entry> *entries = state.entriesOf(id);
            if (!entries)
                return Response::withStatus(404);
            const std::string items = id + "/Items";
            if (request.method == "DELETE" && rest == items) {
                // Entry ids, not track ids, so other entries of the same track stay. Unknown ids
                // are ignored and the answer is still 204.
                const std::vector<std::string> gone = split(request.queryValue("entryIds").value_or(""));
                std::erase_if(*entries, [&](const State::Entry &entry) {
                    return std::find(gone.begin(), gone.end(), entry.id) != gone.end();
                });
            } else if (request.method == "POST" && rest == items) {
                // Appends in the order asked for. An unknown track id adds nothing, and an id
                // given twice adds two entries with different entry ids.
                for (const std::string &track : split(request.queryValue("ids").value_or("")))
                    for (std::size_t at = 0; at < state.trackItems.size(); ++at)
                        if (state.trackItems[at].value("Id", "") == track)
                            entries->push_back(state.makeEntry(at));
            } else if (request.method == "POST" && rest.starts_with(items + "/") &&
                       rest.find("/Move/") != std::string::npos) {
                const std::size_t move = rest.find("/Move/");
                // The entry id lies between "/Items/" and "/Move/", and the six characters of
                // "/Move/" are skipped to reach the target index.
                const std::string entryID = rest.substr(items.size() + 1, move - items.size() - 1);
                const std::optional<std::size_t> to = number(rest.substr(move + 6));
                const auto from = std::find_if(entries->begin(), entries->end(),
                                               [&](const State::Entry &entry) { return entry.id == entryID; });
                // Checked before anything is changed, so a refused move leaves the playlist as it
                // was. The target must be an existing position, which also keeps the insert below
                // within the shortened vector.
                if (from == entries->end() || !to || *to >= entries->size())
                    return Response::withStatus(400);
                // Copied first because erase invalidates the iterator. The target is the final
                // position: moving A to 2 in A B C D gives B C D after the erase and B C A D after
                // the insert.
                const State::Entry moved = *from;
                entries->erase(from);
                entries->insert(entries->begin() + std::ptrdiff_t(*to), moved);
            }
        }
        // Also reached by writes outside the playlists and by playlist writes of another form;
        // they change nothing.
        return Response::withStatus(204);
    }
    // Tested before the routes below, so an image request gets a plain "not found" instead of an
    // empty list.
    if (path.find("/Images/") != std::string::npos)
        return Response::withStatus(404);

    const std::size_t start = number(request.queryValue("startIndex")).value_or(0);
    const std::optional<std::size_t> limit = number(request.queryValue("limit"));
    // Sorts the whole list before cutting the page, so that successive pages neither overlap nor
    // leave gaps. The vector is taken by value because sorting reorders it.
    const auto answerPage = [&](std::vector<const json *> items) {
        sortItems(items, request.queryValue("sortBy").value_or(""), request.queryValue("sortOrder").value_or(""));
        return Response::json(page(items, start, limit));
    };

    if (path == "/UserViews")
        return answerPage({&state.musicView});
    if (path == "/MusicGenres" || path == "/Genres") {
        std::vector<const json *> genres;
        for (const json &genre : state.genreItems)
            genres.push_back(&genre);
        return answerPage(std::move(genres));
    }
    if (path.starts_with(playlistsPrefix) && path.ends_with("/Items")) {
        // The id is what remains between the prefix and the six characters of "/Items".
        const std::string id = path.substr(playlistsPrefix.size(), path.size() - playlistsPrefix.size() - 6);
        std::vector<json> listed;
        {
            // Covers the lookup, the copying and the total, so the page and TotalRecordCount
            // describe the same state of the playlist.
            const std::lock_guard lock(state.lock);
            const std::vector<State::Entry> *entries = state.entriesOf(id);
            if (!entries)
                return Response::withStatus(404);
            // Entries keep the playlist's own order; sortBy is not applied here. Just the
            // requested slice is copied, which keeps a page of the long playlist cheap.
            const std::size_t end = limit ? std::min(entries->size(), start + *limit) : entries->size();
            for (std::size_t at = start; at < end; ++at) {
                // A copy, since the entry id differs for each occurrence of a track and the shared
                // track item must not change. PlaylistItemId is the id that the removal and move
                // requests expect back.
                json item = state.trackItems[(*entries)[at].track];
                item["PlaylistItemId"] = (*entries)[at].id;
                listed.push_back(std::move(item));
            }
            return Response::json(json{
                {"Items", std::move(listed)},
                {"TotalRecordCount", entries->size()},
                {"StartIndex", start}}.dump());
        }
    }

    // The filters every list shares.
    const std::optional<std::string> searchTerm = request.queryValue("searchTerm");
    // A missing parameter and any value other than "true" leave the list unfiltered, so "false"
    // does not select the non-favourites.
    const bool favouritesOnly = request.queryValue("isFavorite") == "true";
    const auto passes = [&](const json &item) {
        // Looks for the term anywhere in Name, ignoring case in any script but not accents: "CAFÉ"
        // finds "Café des Âmes", "cafe" does not.
        if (searchTerm && !QString::fromStdString(item.value("Name", ""))
                               .contains(QString::fromStdString(*searchTerm), Qt::CaseInsensitive))
            return false;
        if (favouritesOnly && !item.value("UserData", json::object()).value("IsFavorite", false))
            return false;
        return true;
    };

    if (path == "/Artists/AlbumArtists" || path == "/Artists") {
        std::set<std::string> inGenres;
        // An artist belongs to a genre through an album of theirs. For "Jazz" the albums Blue
        // Hours, Café des Âmes and Afterimage give The Harbour Lights, Léa Marchetti and Miro
        // Tavčar.
        if (const auto genres = request.queryValue("genreIds")) {
            const std::vector<std::string> ids = split(*genres);
            for (const json &album : state.albumItems)
                if (holdsID(album["GenreItems"], std::set<std::string>(ids.begin(), ids.end())))
                    inGenres.insert(album["AlbumArtists"][0].value("Id", ""));
        }
        std::vector<const json *> artists;
        // The parameter's presence is tested apart from the set, so a genre without albums gives
        // no artists instead of all of them.
        for (const json &artist : state.artistItems)
            if (passes(artist) && (!request.queryValue("genreIds") || inGenres.contains(artist.value("Id", ""))))
                artists.push_back(&artist);
        return answerPage(std::move(artists));
    }

    const bool itemsPath = path == "/Items" || (path.starts_with("/Users/") && path.ends_with("/Items"));
    if (!itemsPath)
        return Response::json(page({}, 0, std::nullopt));

    std::vector<const json *> items;
    // Must live until the page is written, because the lists below may hold pointers to these
    // copies.
    const std::vector<json> playlists = state.playlists();
    const std::optional<std::string> ids = request.queryValue("ids");
    // A lookup by id ignores the other filters. Items follow the order of the ids unless sortBy
    // says otherwise, repeated ids give repeated items, and unknown ids are left out.
    if (ids) {
        for (const std::string &id : split(*ids)) {
            const json *item = state.byID(id);
            for (const json &playlist : playlists)
                if (playlist.value("Id", "") == id)
                    item = &playlist;
            if (item)
                items.push_back(item);
        }
        return answerPage(std::move(items));
    }

    const std::vector<std::string> kinds = split(request.queryValue("includeItemTypes").value_or(""));
    const auto wants = [&](const char *kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    std::vector<const json *> candidates;
    const std::optional<std::string> parent = request.queryValue("parentId");
    // With a parent, includeItemTypes is not looked at. A parent that is neither the music folder
    // nor an album matches no track and gives an empty list.
    if (parent) {
        // The music folder holds the albums; an album holds its tracks.
        if (*parent == state.musicViewID) {
            for (const json &album : state.albumItems)
                candidates.push_back(&album);
        } else {
            for (const json &track : state.trackItems)
                if (track.value("ParentId", "") == *parent)
                    candidates.push_back(&track);
        }
    } else {
        // Without a parent the kinds asked for decide, and a request that names none of these four
        // gets an empty list. Candidates are added in this fixed order, which remains when no sort
        // key applies.
        if (wants("MusicAlbum"))
            for (const json &album : state.albumItems)
                candidates.push_back(&album);
        if (wants("Audio"))
            for (const json &track : state.trackItems)
                candidates.push_back(&track);
        if (wants("MusicArtist"))
            for (const json &artist : state.artistItems)
                candidates.push_back(&artist);
        if (wants("Playlist"))
            for (const json &playlist : playlists)
                candidates.push_back(&playlist);
    }
    const std::optional<std::string> genreIDs = request.queryValue("genreIds");
    const std::optional<std::string> artistIDs = request.queryValue("artistIds");
    const std::optional<std::string> albumArtistIDs = request.queryValue("albumArtistIds");
    // The optionals are kept beside the sets because absent and empty differ: an absent parameter
    // does not filter, while one that yields no ids matches nothing.
    const auto idSet = [](const std::optional<std::string> &text) {
        const std::vector<std::string> pieces = split(text.value_or(""));
        return std::set<std::string>(pieces.begin(), pieces.end());
    };
    const std::set<std::string> genres = idSet(genreIDs), artists = idSet(artistIDs),
                                albumArtists = idSet(albumArtistIDs);
    // An item must pass each filter given; within one parameter, a single matching id is enough.
    for (const json *item : candidates) {
        if (!passes(*item))
            continue;
        if (genreIDs && !holdsID((*item)["GenreItems"], genres))
            continue;
        if (albumArtistIDs && !holdsID((*item)["AlbumArtists"], albumArtists))
            continue;
        if (artistIDs && !holdsID((*item)["ArtistItems"], artists) && !holdsID((*item)["AlbumArtists"], artists)) {
            // An album an artist takes part in through one of its tracks.
            const std::string id = item->value("Id", "");
            // Needed for compilations, whose own items name just "Various Artists". For Léa
            // Marchetti this adds "Summer Signals '88", where she has the first track, to her own
            // two albums. A track item never gets through here, as no AlbumId equals a track's id.
            const bool takesPart =
                std::any_of(state.trackItems.begin(), state.trackItems.end(), [&](const json &track) {
                    return track.value("AlbumId", "") == id && holdsID(track["ArtistItems"], artists);
                });
            if (!takesPart)
                continue;
        }
        if (request.queryValue("filters") == "IsPlayed")
            continue; // nothing has been played yet
        items.push_back(item);
    }
    return answerPage(std::move(items));
}

const std::vector<ShapedLibrary::Album> &ShapedLibrary::albums() const
{
    return m_state->albums;
}

std::vector<std::string> ShapedLibrary::albumsPageOrder() const
{
    // Both parts read the same name-ordered list, so each stays sorted: "Midnight Ferry OST" and
    // "Summer Signals '88" lead, then comes "Afterimage: The Complete Sessions".
    std::vector<std::string> names = compilationNames();
    for (const Album &album : m_state->albums)
        if (!album.compilation)
            names.push_back(album.name);
    return names;
}

std::vector<std::string> ShapedLibrary::compilationNames() const
{
    std::vector<std::string> names;
    for (const Album &album : m_state->albums)
        if (album.compilation)
            names.push_back(album.name);
    return names;
}

// Independent of the compilation flag, so "Midnight Ferry OST" is in this list and in
// compilationNames().
std::vector<std::string> ShapedLibrary::soundtrackNames() const
{
    std::vector<std::string> names;
    for (const Album &album : m_state->albums)
        if (album.soundtrack)
            names.push_back(album.name);
    return names;
}

// The genre must match exactly, including case; an unknown one gives an empty list.
std::vector<std::string> ShapedLibrary::genreAlbumNames(const std::string &genre) const
{
    std::vector<std::string> names;
    for (const Album &album : m_state->albums)
        if (std::find(album.genres.begin(), album.genres.end(), genre) != album.genres.end())
            names.push_back(album.name);
    return names;
}

std::vector<std::string> ShapedLibrary::artistAlbumNames(const std::string &artist) const
{
    // Read from the table because Album carries no year. Albums of the same year keep table order.
    // Léa Marchetti gives "Café des Âmes" (2019), then "Études pour la nuit" (2016).
    std::vector<std::pair<int, std::string>> albums; // year, name
    for (const AlbumRow &row : albumTable())
        if (artistTable[row.artist].name == artist)
            albums.emplace_back(row.year, row.name);
    std::stable_sort(albums.begin(), albums.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::string> names;
    for (auto &[year, name] : albums)
        names.push_back(std::move(name));
    return names;
}

std::string ShapedLibrary::playlistID()
{
    return jellyfinID('p', 1);
}

std::string ShapedLibrary::playlistName()
{
    return longPlaylistName;
}

// The count the constructor starts with, whatever edits follow; playlistEntryCount() gives the
// current one.
int ShapedLibrary::playlistEntryCountAtStart()
{
    return longPlaylistEntries;
}

int ShapedLibrary::playlistEntryCount() const
{
    const std::lock_guard lock(m_state->lock);
    return int(m_state->longEntries.size());
}

std::vector<std::string> ShapedLibrary::playlistEntryIDs() const
{
    // The lock is needed because requests may edit the playlist on other threads. The returned
    // list is a copy and does not follow later edits.
    const std::lock_guard lock(m_state->lock);
    std::vector<std::string> ids;
    for (const State::Entry &entry : m_state->longEntries)
        ids.push_back(entry.id);
    return ids;
}

// Position i here matches position i of playlistEntryIDs() as long as no edit comes between the
// two calls, since each takes the lock on its own.
std::vector<std::string> ShapedLibrary::playlistTrackNames() const
{
    const std::lock_guard lock(m_state->lock);
    std::vector<std::string> names;
    for (const State::Entry &entry : m_state->longEntries)
        names.push_back(m_state->trackItems[entry.track].value("Name", ""));
    return names;
}

std::string ShapedLibrary::shortPlaylistName()
{
    return shortPlaylist;
}

} // namespace ostrel::test
