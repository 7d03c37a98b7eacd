// Watch payloads and watch remote messages: golden forms, read defaults, the message envelope, and the
// receiver rules.
#include "LinkSamples.h"

#include "OstrelCore/watch/AccountTransfer.h"
#include "OstrelCore/watch/MusicPlace.h"
#include "OstrelCore/watch/RemoteCommand.h"
#include "OstrelCore/watch/RemoteState.h"
#include "OstrelCore/watch/WatchContext.h"
#include "OstrelCore/watch/WatchPayload.h"
#include "OstrelCore/watch/WatchRemoteRules.h"
#include "OstrelCore/watch/WatchStatus.h"

namespace ostrel {
namespace {

using linksamples::expectGolden;
using linksamples::tokenA;
using linksamples::tokenB;

// The sample builders below feed the golden, round-trip and rule tests alike, so changing a value
// here also changes what is compared with the golden JSON and may break assertions that repeat it.
// The description test looks for this account's URL, user ID and user name in the text and
// requires that the start of the token is absent, so no other field may contain that piece of
// text.
Account sampleAccount()
{
    return Account{QUrl(QStringLiteral("https://music.example.org/jf")), std::string("Home"), "user-7", "ada",
                   "secret-token-0123456789"};
}

// Both numbers are nonzero, so the read-default test can tell a revision that fell back to 0 from
// one that was kept.
WatchContext sampleContext()
{
    return WatchContext{
        5, {{ItemID::jellyfin("pl-1"), "Running"}, {ItemID::jellyfin("pl-2"), "Sleep"}}, Quality::medium, 3};
}

// One playlist fills the optional number and the other leaves it empty, so both forms reach the
// golden file. The two byte counts exceed 32 bits, and the start date has a half second, so
// narrowing or rounding on the way through JSON would show up in the round trip.
WatchStatus sampleStatus()
{
    return WatchStatus{
        .appliedGeneration = 5,
        .playlists = {{ItemID::jellyfin("pl-1"), 12, 20, PlaylistSyncStatus::State::syncing},
                      {ItemID::jellyfin("pl-2"), 8, std::nullopt, PlaylistSyncStatus::State::synced}},
        .playlistStarts = {{ItemID::jellyfin("pl-2"), Date{787000000.5}}},
        .bytesUsed = 123456789012,
        .availableCapacity = 9876543210,
        .lastSync = Date{787000100},
    };
}

// The position test relies on the elapsed time of 20.25 and the duration of 643.5. elapsedAt and
// sentAt differ by 0.75 seconds, so mixing up the two dates would not go unnoticed.
RemoteState sampleRemoteState()
{
    RemoteState s;
    s.generation = 9;
    s.track = RemoteTrack{ItemID::jellyfin("t-1"), "Blue Train", "John Coltrane", "Blue Train", 643.5};
    s.isPlaying = true;
    s.elapsed = 20.25;
    s.elapsedAt = Date{787000200};
    s.shuffle = true;
    s.repeatMode = RepeatMode::one;
    s.isFavourite = true;
    s.canPrevious = true;
    s.canNext = false;
    s.sentAt = Date{787000200.75};
    // The explicit length counts bytes, not characters of the source: each escape is one byte,
    // which gives 8. The first byte is not ASCII, so the cover cannot be written to JSON as plain
    // text.
    s.cover = QByteArray("\x89PNG\r\n\x1a\n", 8);
    // The queued track leaves its three optional members empty, next to a current track that fills
    // them.
    s.upNext = {{tokenA, RemoteTrack{ItemID::jellyfin("t-2"), "Locomotion", std::nullopt, std::nullopt, std::nullopt}}};
    return s;
}

// Order matters: other tests pick entries by index, 0 for SetPlaying, 6 for PlayPlaylist and 7 for
// SkipTo, and the golden file holds the list as one array. Add new actions at the end. The
// generation is 1 throughout, which the generation test depends on.
std::vector<RemoteCommand> everyRemoteCommand()
{
    using A = RemoteCommand::Action;
    return {
        {1, {A::SetPlaying{false}}},
        {1, {A::Next{}}},
        {1, {A::Previous{}}},
        {1, {A::SetFavourite{true}}},
        {1, {A::SetShuffle{false}}},
        {1, {A::SetRepeat{RepeatMode::all}}},
        {1, {A::PlayPlaylist{ItemID::jellyfin("pl-1"), "Running", false, std::nullopt}}},
        {1, {A::SkipTo{tokenB}}},
        {1, {A::AskForState{}}},
    };
}

// The idle state has a golden file of its own because its missing track and cover leave their keys
// out, a form the full sample cannot cover.
TEST(WatchMessagesTest, goldenPayloads)
{
    expectGolden(AccountTransfer{4, sampleAccount()}, "account-transfer.json");
    expectGolden(sampleContext(), "watch-context.json");
    expectGolden(sampleStatus(), "watch-status.json");
    expectGolden(sampleRemoteState(), "remote-state.json");
    expectGolden(RemoteState::idle(2, Date{787000000}), "remote-state-idle.json");
    expectGolden(everyRemoteCommand(), "remote-commands.json");
}

// Checks one direction only: what the watch writes must be readable as a play-on action, while the
// reverse may fail.
TEST(WatchMessagesTest, remoteCommandActionsShareThePlayOnShapes)
{
    for (const auto &command : everyRemoteCommand()) {
        const Json watchForm = toJson(command.action);
        const auto asPlayOn = fromJson<PlayerCommand::Action>(watchForm);
        // The two Action types are distinct, so the comparison is made on JSON. A member that the
        // play-on type ignored while reading would be missing from the second form and fail here.
        EXPECT_EQ(toJson(asPlayOn), watchForm);
    }
    // Play-on actions the watch does not have fail to read as watch actions.
    EXPECT_THROW(fromJson<RemoteCommand::Action>(Json{{"seek", {{"to", 1}}}}), JsonError);
}

// The steps edit the same JSON object one after another, so their order counts. A removal that
// makes reading throw comes last for its object, or is undone before the next check, because
// otherwise it would hide the result of the later ones.
TEST(WatchMessagesTest, readDefaultsAndRequiredMembers)
{
    Json context = toJson(sampleContext());
    context.erase("revision");
    EXPECT_EQ(fromJson<WatchContext>(context).revision, 0);
    // An explicit null must read like a missing key.
    context["revision"] = nullptr;
    EXPECT_EQ(fromJson<WatchContext>(context).revision, 0);
    context.erase("quality");
    EXPECT_THROW(fromJson<WatchContext>(context), JsonError);

    Json status = toJson(sampleStatus());
    status.erase("playlistStarts");
    EXPECT_TRUE(fromJson<WatchStatus>(status).playlistStarts.empty());
    status.erase("playlists");
    EXPECT_THROW(fromJson<WatchStatus>(status), JsonError);
    // The list of playlists is the one member a status cannot do without; the rest fall back to
    // the values of a default-built status.
    const auto onlyPlaylists = fromJson<WatchStatus>(Json{{"playlists", Json::array()}});
    EXPECT_EQ(onlyPlaylists, WatchStatus{});
    // Empty lists are written as empty arrays, while unset optionals leave no key at all. Keys
    // come out in byte order, so the capital S puts playlistStarts before playlists.
    EXPECT_EQ(encodeJson(WatchStatus{}), R"({"playlistStarts":[],"playlists":[]})");

    Json badState = toJson(sampleStatus());
    // State names are matched by exact case: the sample's own "synced" reads, "Synced" does not.
    badState["playlists"][1]["state"] = "Synced";
    EXPECT_THROW(fromJson<WatchStatus>(badState), JsonError);

    EXPECT_EQ(encodeJson(AccountTransfer{3, std::nullopt}), R"({"generation":3})");

    Json remote = toJson(RemoteState::idle(2, Date{787000000}));
    EXPECT_FALSE(remote.contains("track"));
    EXPECT_FALSE(remote.contains("cover"));
    EXPECT_EQ(remote["upNext"], Json::array());
    remote.erase("upNext");
    EXPECT_TRUE(fromJson<RemoteState>(remote).upNext.empty());
    remote["upNext"] = nullptr;
    remote["cover"] = nullptr;
    EXPECT_EQ(fromJson<RemoteState>(remote), RemoteState::idle(2, Date{787000000}));
    // A null cover counts as no cover, but a cover that is present and malformed fails the whole
    // state instead of being dropped.
    remote["cover"] = "not base64!";
    EXPECT_THROW(fromJson<RemoteState>(remote), JsonError);
    // The bad cover has to go first, or the next throw would come from it and prove nothing about
    // canNext.
    remote.erase("cover");
    remote.erase("canNext");
    EXPECT_THROW(fromJson<RemoteState>(remote), JsonError);

    // Index 6 is the PlayPlaylist command, whose startAt is unset. It must be left out when
    // written and still be unset after reading.
    Json playlist = toJson(everyRemoteCommand()[6]);
    EXPECT_FALSE(playlist["action"]["playPlaylist"].contains("startAt"));
    EXPECT_FALSE(std::get<RemoteCommand::Action::PlayPlaylist>(fromJson<RemoteCommand>(playlist).action.value)
                     .startAt.has_value());
}

// The count covers known case names only: none or two of them is an error, and unknown keys do not
// add to it.
TEST(WatchMessagesTest, watchActionsNeedExactlyOneCase)
{
    // Held as std::string so that the comparison with what() below compares text and not pointers.
    const std::string keyCount(invalidCaseCountMessage);
    const std::vector<std::pair<const char *, Json>> failing = {
        {"no key", Json::object()},
        {"only a name that is no case", {{"seek", Json::object()}}},
        {"two case keys", {{"next", Json::object()}, {"previous", Json::object()}}},
    };
    for (const auto &[name, json] : failing) {
        SCOPED_TRACE(name);
        // EXPECT_THROW would accept a JsonError raised for another reason, so the message is
        // compared too. The failure after the call catches input that decodes without an error.
        try {
            (void)fromJson<RemoteCommand::Action>(json);
            ADD_FAILURE() << "decoded";
        } catch (const JsonError &error) {
            EXPECT_EQ(error.what(), keyCount);
        }
    }
    // "volume" is no case of the watch action, so it is passed over and askForState remains the
    // single match.
    EXPECT_EQ(fromJson<RemoteCommand::Action>(Json{{"askForState", Json::object()}, {"volume", 3}}).kind(),
              RemoteCommand::Action::Kind::askForState);
}

// Covers both ways the value turns into text: its own description and the printer GoogleTest uses
// when an assertion fails, which would otherwise put the token in test logs.
TEST(WatchMessagesTest, accountTransferTextNeverShowsTheToken)
{
    const AccountTransfer transfer{4, sampleAccount()};
    const std::string text = transfer.description();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(text.rfind("AccountTransfer(generation: 4, account: Account(", 0), 0u) << text;
    for (const char *shown : {"https://music.example.org/jf", "user-7", "ada"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    EXPECT_EQ(text.find("secret-token"), std::string::npos);
    EXPECT_EQ(testing::PrintToString(transfer).find("secret-token"), std::string::npos);
    EXPECT_EQ((AccountTransfer{3, std::nullopt}.description()), "AccountTransfer(generation: 3, account: nil)");
}

// ---- the envelope -------------------------------------------------------------------------------

TEST(WatchMessagesTest, messagesRoundTripEveryPayload)
{
    // Sends a payload through both decoding routes, the message map and the bare bytes. The map
    // must hold a single entry under the key that the payload type names, since that key is how
    // the receiver finds its payload.
    const auto roundTrip = [](const auto &payload) {
        using T = std::decay_t<decltype(payload)>;
        const QVariantMap message = watchMessage(payload);
        EXPECT_EQ(message.size(), 1);
        EXPECT_TRUE(message.contains(QString::fromLatin1(T::key)));
        EXPECT_EQ(decodedWatchPayload<T>(message), payload);
        EXPECT_EQ(decodedWatchPayload<T>(encodedWatchPayload(payload)), payload);
    };
    roundTrip(AccountTransfer{4, sampleAccount()});
    roundTrip(sampleContext());
    roundTrip(sampleStatus());
    roundTrip(sampleRemoteState());
    // One command is sent here, not the list, because a std::vector has no key member to name the
    // entry.
    roundTrip(everyRemoteCommand()[7]);
}

// Reading problems give an empty optional and leave other entries in the same message readable;
// problems while writing throw instead.
TEST(WatchMessagesTest, envelopeProblemsYieldNoPayload)
{
    QVariantMap message = watchMessage(sampleContext());
    // The text is a valid status, so the entry is refused for its QString type alone.
    message.insert(QStringLiteral("watchStatus"), QString::fromStdString(encodeJson(sampleStatus())));
    EXPECT_FALSE(decodedWatchPayload<WatchStatus>(message).has_value()); // text, not bytes
    EXPECT_EQ(decodedWatchPayload<WatchContext>(message), sampleContext());
    EXPECT_FALSE(decodedWatchPayload<AccountTransfer>(message).has_value()); // no entry

    // Inserting under the same key replaces the text entry, so this checks bytes that hold cut-off
    // JSON.
    message.insert(QStringLiteral("watchStatus"), QByteArray("{\"playlists\":"));
    EXPECT_FALSE(decodedWatchPayload<WatchStatus>(message).has_value());
    // This is well-formed JSON, but an array where an object is needed.
    EXPECT_FALSE(decodedWatchPayload<WatchStatus>(QByteArray("[]")).has_value());

    auto state = sampleRemoteState();
    // JSON has no form for NaN, so building the message must fail and not send a state with a
    // damaged position.
    state.elapsed = std::nan("");
    EXPECT_THROW(watchMessage(state), JsonError);
}

// ---- rules --------------------------------------------------------------------------------------

TEST(WatchMessagesTest, statusCountsOnlyForItsGeneration)
{
    // Starts are handed out only when the applied generation equals the one asked for: 5 against 5
    // gives them, 5 against 6 gives none, and a status that has applied nothing never matches.
    const auto status = sampleStatus();
    EXPECT_EQ(status.startsIfApplied(5), status.playlistStarts);
    EXPECT_TRUE(status.startsIfApplied(6).empty());
    auto unapplied = status;
    unapplied.appliedGeneration.reset();
    EXPECT_TRUE(unapplied.startsIfApplied(5).empty());

    // A missing minimum lets the value through, an equal one is enough, and negative numbers
    // compare as signed values.
    EXPECT_TRUE(isAtLeast(5, std::nullopt));
    EXPECT_TRUE(isAtLeast(5, 5));
    EXPECT_FALSE(isAtLeast(4, 5));
    EXPECT_TRUE(isAtLeast(-1, -2));
}

// Generation is checked before time: the received state must belong to the current generation, and
// send times matter only if the held state belongs to it too.
TEST(WatchMessagesTest, remoteStateAcceptance)
{
    const auto held = RemoteState::idle(3, Date{100});
    const auto at = [](int64_t generation, double sent) { return RemoteState::idle(generation, Date{sent}); };
    struct Case {
        const char *name;
        RemoteState received;
        std::optional<RemoteState> held;
        std::optional<int64_t> generation;
        bool accepted;
    };
    // The held state is generation 3, sent at 100. Against it 100 and 100.5 pass and 99.5 fails,
    // so a repeat with an equal time is accepted. With current generation 4, a state sent at 50
    // still wins, because times from different generations are not compared.
    const std::vector<Case> cases = {
        {"no current generation", at(3, 200), held, std::nullopt, false},
        {"another generation", at(4, 200), held, 3, false},
        {"nothing held", at(3, 50), std::nullopt, 3, true},
        {"held of another generation is replaced whatever the times", at(4, 50), held, 4, true},
        {"same time", at(3, 100), held, 3, true},
        {"later", at(3, 100.5), held, 3, true},
        {"earlier", at(3, 99.5), held, 3, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoteState::isAcceptable(c.received, c.held, c.generation), c.accepted) << c.name;
}

// While playing, the position is the elapsed time plus the seconds since elapsedAt; while paused,
// the clock has no effect.
TEST(WatchMessagesTest, remoteStatePosition)
{
    auto playing = sampleRemoteState(); // elapsed 20.25, duration 643.5
    const Date t = playing.elapsedAt;
    auto paused = playing;
    paused.isPlaying = false;
    auto negative = paused;
    negative.elapsed = -3;
    auto zeroDuration = playing;
    zeroDuration.track->duration = 0;
    auto noTrack = playing;
    noTrack.track.reset();
    EXPECT_DOUBLE_EQ(paused.position(t + 100), 20.25);
    EXPECT_DOUBLE_EQ(playing.position(t + 10), 30.25);
    // A clock reading before elapsedAt adds nothing, so the position stays at 20.25 and does not
    // fall to 10.25.
    EXPECT_DOUBLE_EQ(playing.position(t + -10), 20.25);
    // 20.25 + 5000 is cut to the duration of 643.5. The next two checks have a zero duration or no
    // track, so there is no upper limit and 5020.25 stands.
    EXPECT_DOUBLE_EQ(playing.position(t + 5000), 643.5);
    EXPECT_DOUBLE_EQ(zeroDuration.position(t + 5000), 5020.25);
    EXPECT_DOUBLE_EQ(noTrack.position(t + 5000), 5020.25);
    // The lower bound holds for a paused state too: -3 becomes 0.
    EXPECT_DOUBLE_EQ(negative.position(t), 0);
}

// The limit is twice the duration, at most 7200, so 3000 gives 6000 while 3600 and 5000 both give
// 7200. A missing, zero or negative duration gives 900. That is a fallback and not a minimum, as
// 1.5 gives 3.
TEST(WatchMessagesTest, timeLimits)
{
    const std::vector<std::pair<std::optional<double>, double>> cases = {
        {std::nullopt, 900}, {0.0, 900}, {-5.0, 900}, {3000.0, 6000}, {3600.0, 7200}, {5000.0, 7200}, {1.5, 3}};
    for (const auto &[duration, limit] : cases)
        EXPECT_EQ(remoteTimeLimit(duration), limit);
}

TEST(WatchMessagesTest, musicPlaceTransitions)
{
    using E = MusicEvent;
    // Three bools in a row are easy to swap: the order is phone plays, phone reachable, watch
    // plays.
    const auto applied = [](bool phonePlays, bool reachable, bool watchPlays) {
        return E{E::PhoneStateApplied{phonePlays, reachable, watchPlays}};
    };
    struct Case {
        const char *name;
        MusicEvent event;
        MusicPlace before;
        MusicPlace after;
    };
    // An applied phone state moves the music to the phone only if the phone is reachable and
    // playing and the watch is not; otherwise the place stays as it was. The last row shows that a
    // playing watch does not pull the place back to itself, which in this table only WatchStarted
    // does.
    const std::vector<Case> cases = {
        {"watch started", {E::WatchStarted{}}, MusicPlace::phone, MusicPlace::watch},
        {"start sent to phone", {E::StartSentToPhone{}}, MusicPlace::watch, MusicPlace::phone},
        {"watch queue stopped", {E::WatchQueueStopped{}}, MusicPlace::watch, MusicPlace::phone},
        {"unreachable phone", applied(true, false, false), MusicPlace::watch, MusicPlace::watch},
        {"phone plays, watch does not", applied(true, true, false), MusicPlace::watch, MusicPlace::phone},
        {"both play", applied(true, true, true), MusicPlace::watch, MusicPlace::watch},
        {"phone idle", applied(false, true, false), MusicPlace::watch, MusicPlace::watch},
        {"phone idle, place phone", applied(false, true, true), MusicPlace::phone, MusicPlace::phone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(applying(c.event, c.before), c.after) << c.name;
}

// The slice starts one past the index and holds at most the given number of items, so index 1 with
// a count of 2 gives 12 and 13.
TEST(WatchMessagesTest, upNextSlice)
{
    const std::vector<int> items{10, 11, 12, 13};
    EXPECT_EQ(itemsAfter(items, 1, 2), (std::vector<int>{12, 13}));
    EXPECT_EQ(itemsAfter(items, 0, 10), (std::vector<int>{11, 12, 13}));
    EXPECT_TRUE(itemsAfter(items, 3, 5).empty());
    EXPECT_TRUE(itemsAfter(items, 1, 0).empty());
    // An index outside the list gives nothing and is not clamped: -1 does not mean "from the
    // start", and 4 is already past the last item.
    EXPECT_TRUE(itemsAfter(items, -1, 5).empty());
    EXPECT_TRUE(itemsAfter(items, 4, 5).empty());
    EXPECT_TRUE(itemsAfter(items, std::nullopt, 5).empty());
}

// The flag can only veto: without it even equal generations do not match. The same call takes
// commands and states.
TEST(WatchMessagesTest, generationTestNeedsTheFlag)
{
    const auto command = everyRemoteCommand()[0];
    EXPECT_TRUE(generationMatches(command, 1, true));
    EXPECT_FALSE(generationMatches(command, 1, false));
    EXPECT_FALSE(generationMatches(command, 2, true));
    EXPECT_TRUE(generationMatches(RemoteState::idle(4, Date{}), 4, true));
}

// Existing picks come first and keep their stored name, so "A" stays although the playlist is now
// "A renamed". New playlists follow in list order, and the second "b" is dropped in favour of the
// first.
TEST(WatchMessagesTest, mergedPicks)
{
    const std::vector<WatchPlaylistPick> picks{{ItemID::jellyfin("a"), "A"}};
    const auto playlist = [](const char *id, const char *name) {
        Playlist p;
        p.id = ItemID::jellyfin(id);
        p.name = name;
        return p;
    };
    const std::vector<Playlist> playlists{playlist("b", "B"), playlist("a", "A renamed"), playlist("c", "C"),
                                          playlist("b", "B again")};
    // With the flag off, or with no playlist list at all, the picks come back unchanged.
    EXPECT_EQ(mergedPicks(picks, playlists, false), picks);
    EXPECT_EQ(mergedPicks(picks, std::nullopt, true), picks);
    EXPECT_EQ(mergedPicks(picks, playlists, true),
              (std::vector<WatchPlaylistPick>{
                  {ItemID::jellyfin("a"), "A"}, {ItemID::jellyfin("b"), "B"}, {ItemID::jellyfin("c"), "C"}}));
}

} // namespace
} // namespace ostrel
