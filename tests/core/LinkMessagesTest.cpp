// The play-on messages: golden JSON of every record and command, malformed inputs with their errors,
// and the record rules that hang on the JSON form (absent against empty queues, the current entry).
#include "LinkSamples.h"

#include "OstrelCore/link/RemoteCommandID.h"
#include "OstrelCore/link/RemotePlayerInfo.h"
#include "OstrelCore/link/RemoteReachability.h"
#include "OstrelCore/link/SharedPlayerKey.h"

#include <unordered_set>

namespace ostrel {
namespace {

using namespace linksamples;
using Action = PlayerCommand::Action;

// Fixes the JSON form of the messages between a player and its remote: states, queue handoffs,
// commands, the shared key, reachability and command IDs. Sample values are compared with golden
// files, then taken as JSON, altered in one spot and read again to show what is tolerated and what
// fails with which reason and path. The command list is the common source for many tests and is
// addressed by index, so its order matters. The final tests cover equality, hashing, finding the
// current entry and the full range of command IDs. This fixed send time keeps the written commands
// repeatable.
Date sent{787104200.5};

// One command for each action, in the order of Action::caseNames. Tests pick entries by position,
// such as 1 for next, 6 for playPlaylist, 9 for play and 12 for move, so a new action has to go in
// at its own place and those indices adjusted.
std::vector<PlayerCommand> everyCommand()
{
    // The kind is not used, it only labels the row for the reader. A label that disagrees with its
    // action goes unnoticed here, since the order test looks at the action itself.
    const auto command = [](Action::Kind, Action action) { return PlayerCommand{1, std::move(action), sent}; };
    using K = Action::Kind;
    return {
        command(K::setPlaying, {Action::SetPlaying{true}}),
        command(K::next, {Action::Next{}}),
        command(K::previous, {Action::Previous{}}),
        command(K::setFavourite, {Action::SetFavourite{false}}),
        command(K::setShuffle, {Action::SetShuffle{true}}),
        command(K::setRepeat, {Action::SetRepeat{RepeatMode::one}}),
        command(K::playPlaylist,
                {Action::PlayPlaylist{ItemID::jellyfin("pl-9"), "Sunday", true, ItemID::jellyfin("t-4")}}),
        command(K::skipTo, {Action::SkipTo{tokenB}}),
        command(K::seek, {Action::Seek{42.5}}),
        command(K::play, {Action::Play{{fullTrack(), plainTrack("t-2", "Moment's Notice")}, albumContext(), false, 1}}),
        command(K::playNext, {Action::PlayNext{{plainTrack("t-5", "I'm Old Fashioned")}}}),
        command(K::addToQueue, {Action::AddToQueue{{plainTrack("t-6", "Lazy Bird"), plainTrack("t-7", "Locomotion")}}}),
        command(K::move, {Action::Move{{tokenC, tokenA}, tokenB}}),
        command(K::remove, {Action::Remove{{tokenA}}}),
        command(K::clearUpcoming, {Action::ClearUpcoming{}}),
        command(K::startRadio, {Action::StartRadio{RadioSource::seed(MixSeed::artist(ItemID::jellyfin("artist-1"))),
                                                   PlayContext{"John Coltrane Radio", std::nullopt, std::nullopt,
                                                               std::nullopt, std::nullopt}}}),
        command(K::takeOver, {Action::TakeOver{sampleHandoff()}}),
        command(K::handBack, {Action::HandBack{}}),
        command(K::askForState, {Action::AskForState{}}),
        command(K::setSpeakerMode, {Action::SetSpeakerMode{true}}),
    };
}

// ---- golden forms -------------------------------------------------------------------------------

TEST(LinkMessagesTest, goldenRecords)
{
    expectGolden(RemoteEntry{tokenA, fullTrack()}, "remote-entry.json");
    expectGolden(fullState(), "player-state-full.json");
    expectGolden(minimalState(), "player-state-minimal.json");
    expectGolden(sampleHandoff(), "queue-handoff.json");
}

TEST(LinkMessagesTest, goldenCommandOfEveryAction)
{
    const auto commands = everyCommand();
    // Stops the test on a mismatch, because the loop uses the same index for the names. It also
    // fails when an action is added without a sample.
    ASSERT_EQ(commands.size(), Action::caseNames.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The position must match both the enumeration value and the name, which ties the three
        // orders together.
        EXPECT_EQ(static_cast<std::size_t>(commands[i].action.kind()), i);
        EXPECT_EQ(caseName(commands[i].action), Action::caseNames[i]);
    }
    expectGolden(commands, "player-commands.json");
}

TEST(LinkMessagesTest, goldenSharedKeyAndReachability)
{
    QByteArray bytes;
    // Fills the 32 bytes a key needs with 255 down to 224. They all differ, so a reversed or
    // shifted key would not match the file.
    for (int i = 0; i < 32; ++i)
        bytes.append(static_cast<char>(255 - i));
    expectGolden(*SharedPlayerKey::fromData(bytes), "shared-player-key.json");
    // A case without payload is still written as an object with an empty object inside, not as a
    // bare string.
    EXPECT_EQ(encodeJson(RemoteReachability::reachable), R"({"reachable":{}})");
    EXPECT_EQ(encodeJson(RemoteReachability::notReachable), R"({"notReachable":{}})");
}

TEST(LinkMessagesTest, writtenFormsAreCompactAndLeaveAbsentMembersOut)
{
    const std::string minimal = encodeJson(minimalState());
    // Searching the whole text works only while the sample's own strings hold no space, and the
    // same goes for the word "null" below.
    EXPECT_EQ(minimal.find(' '), std::string::npos) << minimal;
    EXPECT_EQ(minimal.find("null"), std::string::npos);
    // The quotation marks belong to the search text, so that only whole names match and not longer
    // names containing them.
    for (const char *member : {"\"queue\"", "\"currentToken\"", "\"context\"", "\"putBackOrder\"", "\"delivered\""})
        EXPECT_EQ(minimal.find(member), std::string::npos) << member;
    // This list is required, so it is written even when empty. Leaving it out would make the
    // message unreadable, as the malformed rows show.
    EXPECT_NE(minimal.find("\"autoplayPreview\":[]"), std::string::npos);

    const auto move = PlayerCommand{1, {Action::Move{{tokenA}, std::nullopt}}, sent};
    // The move has no target, so "after" is missing altogether instead of being null.
    EXPECT_EQ(encodeJson(move.action), R"({"move":{"tokens":["A0000000-0000-4000-8000-00000000000A"]}})");
    EXPECT_EQ(encodeJson(Action{Action::Next{}}), R"({"next":{}})");
    EXPECT_EQ(encodeJson(Action{Action::Seek{42.5}}), R"({"seek":{"to":42.5}})");
}

TEST(LinkMessagesTest, nonFiniteNumbersAreNotWritten)
{
    auto state = minimalState();
    state.elapsed = std::nan("");
    EXPECT_THROW(encodeJson(state), JsonError);
    // The check has to reach the numbers inside an action's payload as well as those of a record.
    EXPECT_THROW(encodeJson(Action{Action::Seek{INFINITY}}), JsonError);
}

// ---- reading: what decodes and what it means ----------------------------------------------------

Json minimalJson()
{
    return toJson(minimalState());
}

TEST(LinkMessagesTest, absentNullAndEmptyQueues)
{
    Json j = minimalJson();
    EXPECT_FALSE(fromJson<PlayerState>(j).queue.has_value());
    // An explicit null means the same as a missing member: the message says nothing about the
    // queue.
    j["queue"] = nullptr;
    EXPECT_FALSE(fromJson<PlayerState>(j).queue.has_value());
    // An empty array is a statement of its own, that the queue has nothing in it. Merging it with
    // the absent case would lose that difference.
    j["queue"] = Json::array();
    const auto state = fromJson<PlayerState>(j);
    ASSERT_TRUE(state.queue.has_value());
    EXPECT_TRUE(state.queue->empty());
}

TEST(LinkMessagesTest, readingIgnoresUnknownMembersAndKeepsOtherVersions)
{
    Json j = minimalJson();
    j["volume"] = 0.5;
    // A version other than the samples' is no reason to refuse the message. It is kept as read, so
    // the caller can decide what to do with it.
    j["version"] = 2;
    const auto state = fromJson<PlayerState>(j);
    EXPECT_EQ(state.version, 2);
    auto expected = minimalState();
    // Only the version differs from the sample, so the equality below also proves that the unknown
    // volume left no trace.
    expected.version = 2;
    EXPECT_EQ(state, expected);

    // Entry 1 is the next command, whose case has no payload.
    Json command = toJson(everyCommand()[1]);
    command["version"] = 2;
    command["action"]["shuffleAll"] = Json::object(); // not a case name: set aside
    command["action"]["next"]["extra"] = 1;           // content of a case without payload: ignored
    const auto decoded = fromJson<PlayerCommand>(command);
    EXPECT_EQ(decoded.version, 2);
    EXPECT_EQ(decoded.action, Action{Action::Next{}});
}

TEST(LinkMessagesTest, optionalPayloadMembersReadAsAbsent)
{
    // Entry 9 is the play command. Its context may be missing, whereas its start index is
    // required.
    auto play = toJson(everyCommand()[9].action);
    play["play"].erase("context");
    EXPECT_FALSE(std::get<Action::Play>(fromJson<Action>(play).value).context.has_value());

    auto move = toJson(everyCommand()[12].action);
    // Entry 12 is the move command, whose sample does have a target, so the null here really
    // replaces a value.
    move["move"]["after"] = nullptr;
    const auto decodedMove = fromJson<Action>(move);
    EXPECT_FALSE(std::get<Action::Move>(decodedMove.value).after.has_value());
    // A null that was read is not written back: the member disappears, so reading and writing
    // brings a message to its normal form.
    EXPECT_EQ(toJson(decodedMove)["move"].contains("after"), false);

    auto playlist = toJson(everyCommand()[6].action);
    playlist["playPlaylist"].erase("startAt");
    EXPECT_FALSE(std::get<Action::PlayPlaylist>(fromJson<Action>(playlist).value).startAt.has_value());

    Json handoff = toJson(sampleHandoff());
    handoff.erase("currentIndex");
    EXPECT_FALSE(fromJson<QueueHandoff>(handoff).currentIndex.has_value());
}

// One row of the table of bad inputs. The decoding is stored as a function, so that rows for
// different types fit in one list and nothing throws before the loop is ready to catch it.
struct Malformed {
    const char *name;
    std::function<void()> decode;
    std::string reason; // the start of JsonError::what(): whole for the fixed texts, the kind for mismatches
    std::string path;   // JsonError::path()
};

// Wraps the reading of an already parsed value as type T. The value is captured by copy, since the
// call happens after the arguments that built the row are gone.
template <typename T>
std::function<void()> decoding(Json j)
{
    return [j] { (void)fromJson<T>(j); };
}

// Like decoding, but starts from text, which is needed where the text itself cannot be parsed.
template <typename T>
std::function<void()> decodingText(std::string text)
{
    return [text] { (void)decodeJson<T>(text); };
}

// Takes its value by copy, so the shared samples stay intact for the following rows.
Json without(Json j, const char *member)
{
    j.erase(member);
    return j;
}

// Sets the member whether or not it exists, so it can replace a valid value with a bad one. It too
// works on a copy.
Json with(Json j, const char *member, Json value)
{
    j[member] = std::move(value);
    return j;
}

// Builds an action with a single case around any payload. The name is not checked, which lets a
// row use one that is no case.
Json action(const char *name, Json payload)
{
    Json j = Json::object();
    j[name] = std::move(payload);
    return j;
}

TEST(LinkMessagesTest, malformedInputsFailWithTheirReasons)
{
    const std::string keyCount(invalidCaseCountMessage);
    const Json state = minimalJson();
    const Json handoff = toJson(sampleHandoff());
    const Json command = toJson(everyCommand()[0]);
    // Only the payload inside the case member is kept, because the rows remove something from it
    // and then wrap it again with action().
    const Json play = toJson(everyCommand()[9].action)["play"];
    const Json playlist = toJson(everyCommand()[6].action)["playPlaylist"];
    // Each row spoils one thing in an otherwise valid value. The paths are relative to the type
    // being decoded: a doubled case is reported at "" when the action is read alone, but at
    // "action" when it is read as part of a command.
    const std::vector<Malformed> rows = {
        {"state without autoplayPreview", decoding<PlayerState>(without(state, "autoplayPreview")),
         "No value for required member \"autoplayPreview\".", "autoplayPreview"},
        {"state without speakerMode", decoding<PlayerState>(without(state, "speakerMode")),
         "No value for required member \"speakerMode\".", "speakerMode"},
        {"state without sentAt", decoding<PlayerState>(without(state, "sentAt")),
         "No value for required member \"sentAt\".", "sentAt"},
        {"state with null playerName", decoding<PlayerState>(with(state, "playerName", nullptr)),
         "Null where a value is required for member \"playerName\".", "playerName"},
        {"state with a flag given as 1", decoding<PlayerState>(with(state, "isPlaying", 1)), "Expected a flag",
         "isPlaying"},
        {"state with a fractional revision", decoding<PlayerState>(with(state, "queueRevision", 1.5)),
         "Expected a whole number but found 1.5.", "queueRevision"},
        {"state with a revision as text", decoding<PlayerState>(with(state, "queueRevision", "1")),
         "Expected an integer", "queueRevision"},
        {"state with a lower-case repeat mode that is no case", decoding<PlayerState>(with(state, "repeatMode", "Off")),
         "Unknown value \"Off\".", "repeatMode"},
        {"state with a braced device ID",
         decoding<PlayerState>(with(state, "deviceID", "{6F9619FF-8B86-4D11-B42D-00C04FC964FF}")),
         "Attempted to decode a UUID from invalid text \"{6F9619FF-8B86-4D11-B42D-00C04FC964FF}\".", "deviceID"},
        {"state with a queue entry lacking its track",
         decoding<PlayerState>(
             with(state, "queue", Json::array({{{"token", "A0000000-0000-4000-8000-00000000000A"}}}))),
         "No value for required member \"track\".", "queue[0].track"},
        {"state that is an array", decoding<PlayerState>(Json::array()), "Expected an object", ""},
        {"state that is not JSON", decodingText<PlayerState>("{\"version\":"), "", ""},
        {"handoff without currentCounted", decoding<QueueHandoff>(without(handoff, "currentCounted")),
         "No value for required member \"currentCounted\".", "currentCounted"},
        {"command without sentAt", decoding<PlayerCommand>(without(command, "sentAt")),
         "No value for required member \"sentAt\".", "sentAt"},
        {"command with a text date", decoding<PlayerCommand>(with(command, "sentAt", "2025-12-14")),
         "Expected a number", "sentAt"},
        {"action with next and previous", decoding<Action>({{"next", Json::object()}, {"previous", Json::object()}}),
         keyCount, ""},
        {"empty action", decoding<Action>(Json::object()), keyCount, ""},
        {"action with only a name that is no case", decoding<Action>(action("shuffle", Json::object())), keyCount, ""},
        {"command whose action has two cases",
         decoding<PlayerCommand>(with(command, "action", {{"next", Json::object()}, {"handBack", Json::object()}})),
         keyCount, "action"},
        {"next holding null", decoding<Action>(action("next", nullptr)), "Expected an object", "next"},
        {"next holding true", decoding<Action>(action("next", true)), "Expected an object", "next"},
        {"setPlaying with 1 for its flag", decoding<Action>(action("setPlaying", {{"_0", 1}})), "Expected a flag",
         "setPlaying._0"},
        {"setPlaying without its flag", decoding<Action>(action("setPlaying", Json::object())),
         "No value for required member \"_0\".", "setPlaying._0"},
        {"play without startIndex", decoding<Action>(action("play", without(play, "startIndex"))),
         "No value for required member \"startIndex\".", "play.startIndex"},
        {"playPlaylist without name", decoding<Action>(action("playPlaylist", without(playlist, "name"))),
         "No value for required member \"name\".", "playPlaylist.name"},
        {"skipTo with a token that is no UUID", decoding<Action>(action("skipTo", {{"token", "first"}})),
         "Attempted to decode a UUID from invalid text \"first\".", "skipTo.token"},
        {"reachability with both cases",
         decoding<RemoteReachability>({{"reachable", Json::object()}, {"notReachable", Json::object()}}), keyCount, ""},
        {"reachability with neither case", decoding<RemoteReachability>({{"unknown", Json::object()}}), keyCount, ""},
        {"reachability holding a string", decoding<RemoteReachability>({{"reachable", "yes"}}), "Expected an object",
         "reachable"},
        {"key from an empty string", decoding<SharedPlayerKey>(""), "not a 32-byte key", ""},
        {"key from a number", decoding<SharedPlayerKey>(32), "Expected a string", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.decode();
            ADD_FAILURE() << "decoded";
        } catch (const JsonError &error) {
            // An empty reason means the wording is not checked, as for the text that is cut short.
            // The path is still compared for that row.
            if (!row.reason.empty()) {
                // Compares only as many characters as the row gives, so "Expected a flag" matches
                // whatever detail follows it.
                EXPECT_EQ(std::string(error.what()).substr(0, row.reason.size()), row.reason) << error.what();
            }
            EXPECT_EQ(error.path(), row.path);
        }
    }
}

TEST(LinkMessagesTest, reachabilityReadsItsOneCaseAmongOtherMembers)
{
    // The foreign member is not counted as a second case, and the content of the case member is
    // ignored as long as it is an object.
    EXPECT_EQ(fromJson<RemoteReachability>({{"reachable", {{"ignored", 1}}}, {"other", 2}}),
              RemoteReachability::reachable);
    EXPECT_EQ(fromJson<RemoteReachability>({{"notReachable", Json::object()}}), RemoteReachability::notReachable);
}

// ---- equality, hashing and the current entry ----------------------------------------------------

TEST(LinkMessagesTest, recordsDifferingOnlyInSendTimeAreUnequal)
{
    auto later = fullState();
    // A millisecond is enough to make a difference: at a time of the size of the one used for the
    // commands, a double still resolves steps of about a ten-millionth of a second.
    later.sentAt = later.sentAt + 0.001;
    EXPECT_NE(later, fullState());
    // Strictly, unequal values may share a hash. Fixed samples make this repeatable, and a clash
    // would most likely mean that the send time is left out of the hash.
    EXPECT_NE(hashOf(later), hashOf(fullState()));
    auto laterCommand = everyCommand()[0];
    laterCommand.sentAt = laterCommand.sentAt + 1;
    EXPECT_NE(laterCommand, everyCommand()[0]);
}

TEST(LinkMessagesTest, actionsHashByCaseAndPayload)
{
    std::unordered_set<Action> seen;
    for (const auto &command : everyCommand())
        seen.insert(command.action);
    // If two sample actions compared equal, the set would be smaller than the list of cases.
    EXPECT_EQ(seen.size(), Action::caseNames.size());
    EXPECT_TRUE(seen.contains(Action{Action::SetPlaying{true}}));
    EXPECT_FALSE(seen.contains(Action{Action::SetPlaying{false}}));
    // Both hold the same flag, so only the case tells them apart. Comparing payloads alone would
    // take one for the other.
    EXPECT_NE(Action{Action::SetShuffle{true}}, Action{Action::SetSpeakerMode{true}});
}

TEST(LinkMessagesTest, currentEntryIsTheFirstWithTheTokenInThisSnapshot)
{
    auto state = fullState();
    EXPECT_EQ(state.currentEntry()->track.title(), "Blue Train");

    // Adds a second entry with the current token at the end of the queue. The search runs from the
    // front, so the first entry must still be found.
    state.queue->push_back({tokenA, plainTrack("t-9", "Duplicate")});
    EXPECT_EQ(state.currentEntry()->track.title(), "Blue Train");

    // The lookup covers the queue alone. A token found only in the preview gives no current entry.
    state.currentToken = tokenC; // only in the autoplay preview
    EXPECT_FALSE(state.currentEntry().has_value());

    auto noQueue = fullState();
    // The token is still set here, so the lookup has to cope with having no queue to search.
    noQueue.queue.reset();
    EXPECT_FALSE(noQueue.currentEntry().has_value());

    auto noToken = fullState();
    noToken.currentToken.reset();
    EXPECT_FALSE(noToken.currentEntry().has_value());
}

TEST(LinkMessagesTest, commandIDsKeepTheWholeUnsignedRange)
{
    // The middle value is 2^53 + 1, the first whole number a double cannot hold, so a detour
    // through floating point would change it. The next is 2^63, one more than a signed 64-bit
    // integer can take, and the last is the unsigned maximum.
    for (const uint64_t value : {uint64_t{0}, uint64_t{1}, uint64_t{9007199254740993}, uint64_t{9223372036854775808u},
                                 uint64_t{18446744073709551615u}}) {
        const RemoteCommandID id{value};
        const std::string text = encodeJson(id);
        // The ID is written as a bare number without an object around it.
        EXPECT_EQ(text, std::to_string(value));
        EXPECT_EQ(decodeJson<RemoteCommandID>(text), id);
    }
    EXPECT_EQ(decodeJson<RemoteCommandID>("18446744073709551615").value, UINT64_MAX);
    // A JSON value built from a signed integer is accepted too, provided it is not negative.
    EXPECT_EQ(fromJson<RemoteCommandID>(Json(int64_t{7})).value, 7u);
    // Stricter than an ordinary integer field: 2.0 and 1e3 are refused although they are whole, so
    // only plain digits pass. The second text is 2^64, one past the maximum.
    for (const char *refused : {"-1", "18446744073709551616", "1.5", "2.0", "1e3", "\"1\"", "null", "true"}) {
        EXPECT_THROW(decodeJson<RemoteCommandID>(refused), JsonError) << refused;
    }
}

} // namespace
} // namespace ostrel
