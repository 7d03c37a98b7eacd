// The library context's track lists (downloads first, the server, the offline fall-back), the plain
// server edits (a refused mark put back unless a newer change came), the item references' identifier
// text and the command layer's failure texts and mappings.
#include "tests/app/CommandsFixture.h"

#include "Ostrel/commands/AppShortcuts.h"
#include "OstrelPlatform/async/TaskScope.h"

#include <QFile>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Reduces tracks to their raw ids, so that lists compare by identity and order and a failure
// prints short texts.
std::vector<std::string> ids(const std::vector<Track> &tracks)
{
    std::vector<std::string> out;
    for (const auto &t : tracks)
        out.push_back(t.id.rawValue);
    return out;
}

// An album with nothing but its id, which is enough to look up its downloads and form the server's
// key.
Album albumWithID(const std::string &raw)
{
    Album album;
    album.id = ItemID::jellyfin(raw);
    return album;
}

// One way to ask for a collection's tracks. The expected tracks and the expected failure exclude
// each other, and serverCalls tells whether the server was asked at all.
struct TracksCase {
    const char *name;
    CollectionRef collection;
    bool downloadedWhole;
    std::optional<ServerError::Kind> serverError; // none: the server answers t5, t6
    std::vector<std::string> tracks;
    std::optional<ServerError::Kind> failure;
    size_t serverCalls;
};

// Lets GoogleTest print a case by its name; without it the parameter would show as bytes.
void PrintTo(const TracksCase &c, std::ostream *out)
{
    *out << c.name;
}

class LibraryTracksTest : public ::testing::TestWithParam<TracksCase> {};

// Every case gets the same downloads and differs in the collection, in whether that counts as
// downloaded whole, and in how the server answers.
TEST_P(LibraryTracksTest, comeFromTheDownloadsOrTheServer)
{
    const TracksCase &c = GetParam();
    auto server = std::make_shared<ScriptedMusicServer>();
    auto downloads = std::make_shared<FakeLibraryDownloads>();
    // Album "a" has t1, t2 downloaded; artist "ar" has albums "a" and "b" (t3) downloaded; playlist
    // "p" has t4; nothing of album "z".
    downloads->albums["a"] = {track(1), track(2)};
    downloads->albums["b"] = {track(3)};
    downloads->artistAlbums["ar"] = {"a", "b"};
    downloads->playlists["p"] = {track(4)};
    // Marks the collection as complete. Having some of its tracks, as album "a" always does here,
    // isn't enough to leave the server out.
    if (c.downloadedWhole)
        downloads->whole.insert(c.collection.id());
    // None of these is among the downloads, so the ids in the result show where it came from.
    const std::vector<Track> served{track(5), track(6)};
    // The scripted server finds its answer by this text, which differs by kind: album detail,
    // playlist entries, or the artist's tracks as the last choice. A single track also lands
    // there, but its case makes no call, so the key goes unused.
    const std::string key = c.collection.albumValue() ? "albumDetail " + c.collection.itemID().rawValue
                            : c.collection.playlistValue()
                                ? "playlistEntries " + c.collection.itemID().rawValue
                                : "scopeTracks artist:" + c.collection.itemID().rawValue + " sorted 500";
    // An error replaces the answer. Otherwise the answer takes the shape of the call: a detail
    // around the tracks for an album, entries around them for a playlist, a plain list for an
    // artist.
    if (c.serverError)
        server->fail(key, ServerError(*c.serverError));
    else if (c.collection.albumValue())
        server->answer(key, AlbumDetail{Album{}, served});
    else if (c.collection.playlistValue())
        server->answer(key, std::vector<PlaylistEntry>{{"e5", track(5)}, {"e6", track(6)}});
    else
        server->answer(key, served);

    // No watch and no error handler: only the server and the downloads matter for the track lists.
    const LibraryContext library{server, downloads, nullptr, {}};
    std::optional<ServerError::Kind> failure;
    std::vector<Track> tracks;
    // Only a ServerError counts as the failure; any other exception leaves the body and fails the
    // test.
    try {
        tracks = awaitBlocking(library.tracks(c.collection, false));
    } catch (const ServerError &error) {
        failure = error.kind();
    }
    // Still empty after a failure, because the assignment above never took place.
    EXPECT_EQ(ids(tracks), c.tracks);
    EXPECT_EQ(failure, c.failure);
    // Zero calls prove that the downloads alone were enough. The fall-back cases count one, as the
    // server is tried first and not asked again.
    EXPECT_EQ(server->calls().size(), c.serverCalls);
}

// Downloads stand in only when the server is unreachable: artist "ar" then gives album "a" with t1
// and t2, followed by album "b" with t3. A notFound for album "a" is passed on although t1 and t2
// are there, and being unreachable is passed on for album "z", which has no downloads.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryTracksTest,
    ::testing::Values(
        TracksCase{"aTrackGivesItself", CollectionRef::track(track(9)), false, {}, {"t9"}, {}, 0},
        TracksCase{
            "aWholeDownloadedAlbumAsksNoServer", CollectionRef::album(albumWithID("a")), true, {}, {"t1", "t2"}, {}, 0},
        TracksCase{"aPartlyDownloadedAlbumComesFromTheServer",
                   CollectionRef::album(albumWithID("a")),
                   false,
                   {},
                   {"t5", "t6"},
                   {},
                   1},
        TracksCase{"offlineAPlaylistFallsBackToItsDownloads",
                   CollectionRef::playlist(Playlist{ItemID::jellyfin("p")}),
                   false,
                   ServerError::Kind::unreachable,
                   {"t4"},
                   {},
                   1},
        TracksCase{"offlineAnArtistGathersItsDownloadedAlbums",
                   CollectionRef::artist(Artist{ItemID::jellyfin("ar")}),
                   false,
                   ServerError::Kind::unreachable,
                   {"t1", "t2", "t3"},
                   {},
                   1},
        TracksCase{"offlineWithNothingDownloadedFails",
                   CollectionRef::album(albumWithID("z")),
                   false,
                   ServerError::Kind::unreachable,
                   {},
                   ServerError::Kind::unreachable,
                   1},
        TracksCase{"anotherErrorFailsEvenWithDownloads",
                   CollectionRef::album(albumWithID("a")),
                   false,
                   ServerError::Kind::notFound,
                   {},
                   ServerError::Kind::notFound,
                   1}),
    [](const auto &info) { return std::string(info.param.name); });

// --- edits ---------------------------------------------------------------------------------------------

QCoro::Task<void> markInto(std::shared_ptr<ServerLibraryEdits> edits, ItemID item, bool on,
                           std::optional<ServerError> *out)
{
    *out = co_await edits->setFavourite(std::move(item), on);
}

// Two rounds on the same item: first a refusal with nothing else going on, then one that arrives
// after a newer change.
TEST(ServerLibraryEditsTest, aRefusedMarkIsPutBackUnlessANewerChangeCame)
{
    auto server = std::make_shared<ScriptedMusicServer>();
    std::vector<ServerError> reported;
    // The handler keeps a reference to reported, which is declared first and so outlives the
    // edits.
    auto edits = std::make_shared<ServerLibraryEdits>(server, [&](ServerError error) { reported.push_back(error); });
    const ItemID x = ItemID::jellyfin("x");
    int changes = 0;
    // Counts every change of the marks, including the one that takes a refused mark back.
    QObject::connect(edits.get(), &LibraryEditsModel::marksChanged, [&] { ++changes; });

    // A refused mark goes back to what the caller knew.
    server->fail("setFavourite x true", ServerError::unreachable());
    EXPECT_EQ(awaitBlocking(edits->setFavourite(x, true)), std::optional(ServerError::unreachable()));
    // Both answers repeat the value passed in, so no mark is left for x: neither the refused one
    // nor its opposite.
    EXPECT_FALSE(edits->isFavourite(x, false));
    EXPECT_TRUE(edits->isFavourite(x, true));
    // One change for setting the mark at once and one for taking it back.
    EXPECT_EQ(changes, 2);

    // Marked, then unmarked while the mark is still on its way; the mark is refused afterwards.
    server->hold("setFavourite x true");
    // Only the mark's key is held; the unmark has its own key and is answered straight away.
    server->succeed("setFavourite x false");
    // The tasks write here through pointers, so these are declared before the scope and destroyed
    // after it.
    std::optional<ServerError> first, second;
    TaskScope scope;
    scope.start(markInto(edits, x, true, &first));
    // No events have run since the start, so the mark shows before the server has answered.
    EXPECT_TRUE(edits->isFavourite(x, false));
    scope.start(markInto(edits, x, false, &second));
    // One task left means that the unmark is through while the mark still waits, which is the
    // order this test needs.
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 1; }));
    // The refusal scripted in the first round still stands and now reaches the older change.
    server->release("setFavourite x true");
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    EXPECT_EQ(first, std::optional(ServerError::unreachable()));
    EXPECT_FALSE(second);
    // With true passed in, a false can only come from the stored unmark. Had the late refusal
    // cleared the mark, this would be true.
    EXPECT_FALSE(edits->isFavourite(x, true));
    // Every refusal reaches the server-error handler, superseded or not.
    EXPECT_EQ(reported, (std::vector<ServerError>{ServerError::unreachable(), ServerError::unreachable()}));
}

TEST(ServerLibraryEditsTest, thePlaylistsRevisionGrowsWithEachRaise)
{
    // Neither the server nor the handler is used here: raising the revision is a local matter.
    ServerLibraryEdits edits(std::make_shared<ScriptedMusicServer>(), {});
    int raised = 0;
    QObject::connect(&edits, &LibraryEditsModel::playlistsRevisionChanged, [&] { ++raised; });
    // Read rather than assumed, so the test holds for any starting value.
    const int64_t before = edits.playlistsRevision();
    edits.raisePlaylistsRevision();
    edits.raisePlaylistsRevision();
    EXPECT_EQ(edits.playlistsRevision(), before + 2);
    // One signal for each raise; the two are not merged into one.
    EXPECT_EQ(raised, 2);
}

// --- item references -------------------------------------------------------------------------------------

TEST(LibraryItemEntityTest, theIdentifierIsTheReferenceWithSortedKeys)
{
    // A name with quotes, so that the text must escape them and decoding must restore them.
    const LibraryItemEntity::Ref ref{LibraryItemEntity::Kind::album, ItemID::jellyfin("a1"), "Kind of \"Blue\""};
    const std::string text = LibraryItemEntity::identifier(ref);
    // The id is this exact text, so its form has to be stable: sorted keys, in the inner object as
    // well, and no spaces.
    EXPECT_EQ(text, R"({"id":{"kind":"jellyfin","rawValue":"a1"},"kind":"album","name":"Kind of \"Blue\""})");
    EXPECT_EQ(LibraryItemEntity::make(ref).id, text);
    EXPECT_EQ(LibraryItemEntity::decode(text), std::optional(ref));
}

TEST(LibraryItemEntityTest, identifiersThatAreNotReferencesAreRefused)
{
    // Only the first row is a reference, despite its unsorted keys and the extra one. The rest
    // each break one rule, such as "Artist" for "artist", "song" as a kind, no name, or a plain
    // string where the id object belongs.
    const std::vector<std::pair<const char *, bool>> cases = {
        {R"({"kind":"artist","id":{"kind":"jellyfin","rawValue":"n"},"name":"Nina","extra":1})", true},
        {R"({"kind":"Artist","id":{"kind":"jellyfin","rawValue":"n"},"name":"Nina"})", false},
        {R"({"kind":"song","id":{"kind":"jellyfin","rawValue":"n"},"name":"Nina"})", false},
        {R"({"kind":"artist","id":{"kind":"jellyfin","rawValue":"n"}})", false},
        {R"({"kind":"artist","id":"n","name":"Nina"})", false},
        {R"({"kind":"artist","id":{"kind":"jellyfin","rawValue":"n"},"name":7})", false},
        {"Nina", false},
        {"", false},
    };
    for (const auto &[text, accepted] : cases)
        EXPECT_EQ(LibraryItemEntity::decode(text).has_value(), accepted) << text;
}

TEST(LibraryItemEntityTest, theSameItemUnderAnotherNameIsAnotherReference)
{
    const LibraryItemEntity::Ref a{LibraryItemEntity::Kind::album, ItemID::jellyfin("a1"), "Blue"};
    // Starts as a full copy, so the name is the only difference and must alone account for the
    // three checks below.
    LibraryItemEntity::Ref b = a;
    b.name = "Blue (Remastered)";
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));
    EXPECT_NE(LibraryItemEntity::identifier(a), LibraryItemEntity::identifier(b));
}

// --- failures ------------------------------------------------------------------------------------------

TEST(IntentFailureTest, eachCaseHasItsTextAndEachServerErrorItsCase)
{
    using K = IntentFailure::Kind;
    // EXPECT_STREQ compares the characters; what() returns a pointer, and comparing pointers would
    // say nothing about the text.
    EXPECT_STREQ(IntentFailure::signedOut().what(), "Open Ostrel to sign in.");
    EXPECT_STREQ(IntentFailure::nothingToPlay().what(), "There is nothing to play yet.");
    EXPECT_STREQ(IntentFailure::unreachable().what(), "Can't reach your Jellyfin server.");
    EXPECT_STREQ(IntentFailure::failed().what(), "Something went wrong. Try again.");

    // Server error, then its case when playing, searching or suggesting, and when marking a favourite.
    const std::vector<std::tuple<ServerError::Kind, K, K>> mappings = {
        {ServerError::Kind::unreachable, K::unreachable, K::unreachable},
        {ServerError::Kind::unauthorized, K::signedOut, K::signedOut},
        {ServerError::Kind::notFound, K::nothingToPlay, K::failed},
        {ServerError::Kind::tooOld, K::nothingToPlay, K::failed},
        {ServerError::Kind::refused, K::nothingToPlay, K::failed},
        {ServerError::Kind::other, K::nothingToPlay, K::failed},
    };
    // One row drives both functions. For refused, playing gives nothingToPlay and marking gives
    // failed, while unreachable and unauthorized map alike in both.
    for (const auto &[error, play, favourite] : mappings) {
        EXPECT_EQ(IntentFailure::forPlay(ServerError(error)), play) << ServerError::name(error);
        EXPECT_EQ(IntentFailure::forFavourite(ServerError(error)), favourite) << ServerError::name(error);
    }
}

// --- shortcuts ---------------------------------------------------------------------------------------

TEST(AppShortcutsTest, nineShortcutsInTheirOrderEachNamingTheApplicationLast)
{
    const auto shortcuts = appShortcuts();
    std::vector<std::string> titles;
    for (const auto &shortcut : shortcuts) {
        titles.push_back(shortcut.shortTitle);
        for (const auto &phrase : shortcut.phrases)
            EXPECT_TRUE(phrase.ends_with("{applicationName}")) << phrase;
    }
    // The whole list is compared at once, so a missing, added or moved shortcut fails here.
    EXPECT_EQ(titles, (std::vector<std::string>{"Play", "Pause", "Next", "Previous", "Play Music", "Shuffle",
                                                "Start Station", "Start Radio", "Favourite"}));
    EXPECT_EQ(shortcuts[0].intent, "ResumeIntent");
    EXPECT_EQ(shortcuts[4].phrases[1], "Play music in {applicationName}");
}

// Every action of the desktop entry runs the command of a shortcut without parameter, under its title.
TEST(AppShortcutsTest, theDesktopEntrysActionsRunTheShortcutsWithoutParameters)
{
    // The entry is read from the source tree, which the environment has to name.
    const QString path = qEnvironmentVariable("OSTREL_SOURCE_DIR") + "/Ostrel/app/dev.tolvane.ostrel.desktop";
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    // The entry as "group/key" -> value (QSettings would take the ';' lists for comments).
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, QString> entry;
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        // "[Desktop Entry]" becomes "Desktop Entry", so its Actions line is stored as "Desktop
        // Entry/Actions". Splitting at the first '=' keeps later ones in the value; a line with
        // none, or starting with one, is passed over.
        if (line.startsWith('['))
            group = line.mid(1, line.size() - 2);
        else if (const auto equals = line.indexOf('='); equals > 0)
            entry[group + "/" + line.left(equals)] = line.mid(equals + 1);
    }
    const QStringList actions = entry["Desktop Entry/Actions"].split(';');
    std::map<std::string, std::string> titles; // command -> short title
    // One placeholder in any phrase rules a shortcut out, as its command would need an argument
    // that a desktop action can't give.
    for (const auto &shortcut : appShortcuts())
        if (std::none_of(shortcut.phrases.begin(), shortcut.phrases.end(), [](const std::string &phrase) {
                return phrase.find("{item}") != std::string::npos || phrase.find("{station}") != std::string::npos;
            }))
            titles[shortcut.command] = shortcut.shortTitle;
    std::set<std::string> covered;
    for (const QString &action : actions) {
        // Left over after a closing ';' in the list; it names no action.
        if (action.isEmpty())
            continue;
        const QString group = "Desktop Action " + action;
        const QString exec = entry[group + "/Exec"];
        ASSERT_TRUE(exec.startsWith("ostrel-ctl ")) << exec.toStdString();
        // Cuts the 11 characters of the prefix checked above, leaving the command with any
        // arguments.
        const std::string command = exec.mid(11).toStdString();
        // Looking up an unknown command with [] would add it to titles, so it is refused first.
        ASSERT_TRUE(titles.contains(command)) << command;
        EXPECT_EQ(entry[group + "/Name"].toStdString(), titles[command]);
        covered.insert(command);
    }
    // The loop proves that each action has a shortcut; the equal sizes prove the reverse, that
    // each such shortcut has an action.
    EXPECT_EQ(covered.size(), titles.size());
}

} // namespace
