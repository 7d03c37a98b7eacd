/*
 * Turns the words of a playback command into a coroutine that does the work later. playbackCommand
 * checks the command's words first and reports mistakes through usage; the closure it returns then
 * talks to the server and prints JSON to standard output. Commands that need a plan look the track
 * up by id and ask the server for a plan, and fetch goes on to copy the plan's audio source into a
 * file. Failures during the work leave as exceptions, which the caller of the returned function
 * has to catch. The closures borrow the server, so it must outlive them and the tasks they start.
 */
#include "tools/jellyfin/PlaybackCommands.h"

#include "OstrelCore/json/Json.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelServer/RadioService.h"

#include "OstrelPlatform/system/AtomicFile.h"

#include <QCoro/QCoroAsyncGenerator>

#include <QTimer>
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include <iostream>

namespace ostrel::tool {

namespace {

// Bytes asked for by each range read of fetch.
constexpr int64_t fetchRangeBytes = 1 << 20;

const std::vector<std::string> &commandNames()
{
    // A name added here also needs its own branch in playbackCommand, because a listed command
    // that matches no branch reaches the mark-played code at the end.
    static const std::vector<std::string> commands{"plan",  "fetch",  "lyrics",     "instant-mix",
                                                   "radio", "report", "mark-played"};
    return commands;
}

// Joins the names in the order of MixSeed::caseNames, the same list that instant-mix searches, so
// the help and the accepted values agree.
std::string kindNames()
{
    std::string names;
    for (const auto &name : MixSeed::caseNames) {
        if (!names.empty())
            names += '|';
        names += name;
    }
    return names;
}

// How long fetch waits for a transcoded stream: a minute to start, then twice the track's length, so a
// server that sends a byte now and then cannot hold the tool for ever.
std::chrono::milliseconds streamDeadline(const Track &track)
{
    // A track of 200 s gets 60000 + 400000 = 460000 ms. A missing, zero or negative duration
    // counts as an hour, which gives 7260000 ms. The cap of one day keeps an absurd duration from
    // overflowing the conversion to milliseconds.
    const double seconds = track.duration() && *track.duration() > 0 ? std::min(*track.duration(), 86400.0) : 3600.0;
    return std::chrono::milliseconds(60000 + std::llround(seconds * 2000.0));
}

// Options stay as raw text here, and none means not given, so playbackCommand can apply its
// defaults and quote a bad value back to the user.
struct Arguments {
    std::vector<std::string> positional;
    std::optional<std::string> quality, out, limit, position, kind;
};

// Options and positional words may come in any order: "ID --limit 20" gives one positional word
// and the limit "20". When an option is repeated, the last value wins.
Arguments parseArguments(const std::vector<std::string> &args, const std::function<void(const std::string &)> &usage)
{
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &word = args[i];
        // Advances the loop's own index, so the value is not read again as a word of its own. It
        // relies on usage not returning; otherwise args[++i] would read past the end.
        auto value = [&]() {
            if (i + 1 >= args.size())
                usage(word + " needs a value");
            return args[++i];
        };
        if (word == "--quality")
            parsed.quality = value();
        else if (word == "--out")
            parsed.out = value();
        else if (word == "--limit")
            parsed.limit = value();
        else if (word == "--position")
            parsed.position = value();
        else if (word == "--kind")
            parsed.kind = value();
        else
            parsed.positional.push_back(word);
    }
    return parsed;
}

// Parses encoded text back into a tree, so that planJSON nests it as an object; assigning the text
// itself would give a quoted string.
nlohmann::json jsonOf(const std::string &encoded)
{
    return nlohmann::json::parse(encoded);
}

// Optional parts are left out when absent, not written as null. The access entry has two shapes:
// an object holding the length when the source has one, else the string "restartAtTime".
nlohmann::json planJSON(const PlaybackPlan &plan)
{
    nlohmann::json out;
    out["item"] = jsonOf(encodeJson(plan.item));
    out["delivered"] = jsonOf(encodeJson(plan.delivered));
    if (plan.stored)
        out["stored"] = jsonOf(encodeJson(*plan.stored));
    out["method"] = std::string(rawValue(plan.method));
    out["sessionID"] = plan.sessionID;
    out["source"] = plan.source->description();
    const AudioSourceAccess access = plan.source->access();
    if (const auto length = access.length())
        out["access"] = {{"byteRanges", *length}};
    else
        out["access"] = "restartAtTime";
    if (const auto hint = plan.source->containerHint())
        out["containerHint"] = *hint;
    return out;
}

// The track as the server lists it (GET /Items?userId=...&ids=ID with its media sources).
QCoro::Task<Track> fetchTrack(JellyfinServer &server, ItemID id)
{
    // Checked before the request is built, since the query below dereferences the user id.
    if (!server.userID())
        throw ServerError::unauthorized();
    HttpRequest request = server.makeRequest("GET", "/Items",
                                             {QueryItem{"userId", *server.userID()}, QueryItem{"ids", id.rawValue},
                                              QueryItem{"fields", "MediaSources"}, QueryItem{"enableUserData", "true"}},
                                             std::nullopt, true);
    const JellyfinAnswer answer = co_await server.send(std::move(request));
    // The status is judged before the body is decoded, so an error page is not parsed as a list of
    // items.
    if (auto error = ServerError::fromStatus(answer.status))
        throw *error;
    const Wire::Items items = Wire::decodeItems(answer.body);
    // The answer is searched for the id asked for. An item that makeTrack cannot turn into a track
    // is passed over, so an id of something else ends as notFound too.
    for (const Wire::Item &item : items.items)
        if (item.id == id.rawValue)
            if (auto track = makeTrack(item))
                co_return *track;
    throw ServerError::notFound();
}

// Keeps the track beside its plan because fetch also needs the track's duration for the stream
// deadline.
struct Fetched {
    Track track;
    PlaybackPlan plan;
};

// The two requests run one after the other, as the plan is asked for with the track the first one
// returns.
QCoro::Task<Fetched> trackAndPlan(JellyfinServer &server, ItemID id, Quality quality)
{
    Track track = co_await fetchTrack(server, id);
    PlaybackPlan plan = co_await server.playbackPlan(track, quality);
    co_return Fetched{std::move(track), std::move(plan)};
}

QCoro::Task<PlaybackPlan> planFor(JellyfinServer &server, ItemID id, Quality quality)
{
    Fetched fetched = co_await trackAndPlan(server, id, quality);
    co_return std::move(fetched.plan);
}

// Reads the whole item through its source, in ranges or as a stream, into file; a stream is cancelled
// at its deadline.
QCoro::Task<int64_t> copySource(std::shared_ptr<AudioSource> source, AtomicFile *file,
                                std::chrono::milliseconds deadline)
{
    int64_t copied = 0;
    // A known length selects range reads. With 2500000 bytes the ranges are 0 to 1048576, 1048576
    // to 2097152 and 2097152 to 2500000, the end being exclusive. A length of zero reads nothing
    // and returns 0. The deadline does not apply to this branch.
    if (const auto length = source->access().length()) {
        while (copied < *length) {
            const QByteArray bytes = co_await source->read(copied, std::min(copied + fetchRangeBytes, *length), {});
            if (bytes.isEmpty())
                throw ServerError::unreachable(); // the server stopped short of the length it gave
            file->write(bytes);
            // Advances by what arrived, not by what was asked for, so after a short answer the
            // next range starts at the first byte still absent.
            copied += bytes.size();
        }
        co_return copied;
    }
    // The timer's callback refers to expiry, so expiry is declared first and destroyed last. The
    // timer fires only while an event loop runs, which the tool's main provides by waiting with
    // QCoro::waitFor.
    CancelSource expiry;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expiry] { expiry.cancel(); });
    timer.start(deadline);
    auto stream = source->stream(0, expiry.token());
    try {
        // Both begin and the increment are awaited, which a range-based for cannot do. Waiting for
        // the first bytes happens inside the try as well, so it counts against the deadline.
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            file->write(*it);
            copied += (*it).size();
            co_await ++it;
        }
    } catch (const CancellationError &) {
        // The stream was given no token but expiry's, so a cancellation is reported as the
        // deadline passing. Throwing, instead of returning the partial count, keeps fetch from
        // reaching its commit.
        throw std::runtime_error("the transcoded stream did not end within " + std::to_string(deadline.count() / 1000) +
                                 " s");
    }
    co_return copied;
}

void printTracks(const std::vector<Track> &tracks)
{
    for (const Track &track : tracks)
        std::cout << encodeJson(track) << "\n";
}

} // namespace

// The tool's argument parser and playbackCommand both ask here, so they agree on which commands
// exist.
bool isPlaybackCommand(const std::string &command)
{
    const auto &commands = commandNames();
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

const char *playbackUsage()
{
    // The text ends with a line break because main appends its next usage line directly after it.
    return "       ostrel-jellyfin --account FILE plan TRACK_ID [--quality Q] |\n"
           "                       fetch TRACK_ID [--quality Q] --out FILE | lyrics TRACK_ID |\n"
           "                       instant-mix ID [--kind KIND] [--limit N] | radio STATION |\n"
           "                       report start|progress|stop TRACK_ID [--position S] | mark-played ID\n";
}

// The allowed values are read from the enumerations at run time, so a new case shows up in the
// help without an edit here.
std::string playbackOptions()
{
    return "  --quality Q      " + rawValueNames<Quality>() + " (default original)\n" +
           "  --out FILE       where fetch writes the item\n" + "  --kind KIND      " + kindNames() +
           " (default track)\n" + "  --limit N        how many tracks instant-mix asks for (default 50)\n" +
           "  --position S     the position a report gives, in seconds (default 0)\n" + "  STATION          " +
           rawValueNames<Station>() + "\n";
}

std::optional<std::function<QCoro::Task<void>()>> playbackCommand(JellyfinServer &server, const std::string &command,
                                                                  const std::vector<std::string> &args,
                                                                  const std::function<void(const std::string &)> &usage)
{
    if (!isPlaybackCommand(command))
        return std::nullopt;
    const Arguments parsed = parseArguments(args, usage);
    // Like value in parseArguments, this relies on usage not returning, or the index below would
    // be out of range.
    auto positional = [&](std::size_t index, const char *what) {
        if (index >= parsed.positional.size())
            usage(command + " needs " + what);
        return parsed.positional[index];
    };
    Quality quality = Quality::original;
    if (parsed.quality) {
        const auto named = fromRawValue<Quality>(*parsed.quality);
        if (!named)
            usage("unknown quality " + *parsed.quality + " (" + rawValueNames<Quality>() + ")");
        quality = *named;
    }
    // A pointer, so that the closures below can capture it by value and hold no reference to this
    // function's parameter.
    JellyfinServer *s = &server;

    if (command == "plan") {
        const ItemID id = ItemID::jellyfin(positional(0, "a track id"));
        // The captures live in the closure, not in the coroutine's frame, so the returned function
        // must stay alive until its task has finished. The same holds for the closures of the
        // other commands; main's perform keeps the function as its own parameter while it awaits.
        return [s, id, quality]() -> QCoro::Task<void> {
            const PlaybackPlan plan = co_await planFor(*s, id, quality);
            std::cout << planJSON(plan).dump() << "\n";
        };
    }
    if (command == "fetch") {
        const ItemID id = ItemID::jellyfin(positional(0, "a track id"));
        if (!parsed.out)
            usage("fetch needs --out FILE");
        const QString out = QString::fromStdString(*parsed.out);
        return [s, id, quality, out]() -> QCoro::Task<void> {
            const Fetched fetched = co_await trackAndPlan(*s, id, quality);
            const PlaybackPlan &plan = fetched.plan;
            // A stored file's length is what the server claims (at most the largest audio file
            // believed): it must fit on disk before a byte is written.
            AtomicFile file(out, {.permissions = 0644, .expectedBytes = plan.source->access().length()});
            const int64_t bytes = co_await copySource(plan.source, &file, streamDeadline(fetched.track));
            // Reached only when the whole copy succeeded: a short read or an expired stream throws
            // out of copySource before this.
            file.commit();
            std::cout << nlohmann::json{{"bytes", bytes}, {"method", std::string(rawValue(plan.method))}}.dump()
                      << "\n";
        };
    }
    if (command == "lyrics") {
        const ItemID id = ItemID::jellyfin(positional(0, "a track id"));
        return [s, id]() -> QCoro::Task<void> {
            const std::optional<Lyrics> lyrics = co_await s->lyrics(id);
            std::cout << (lyrics ? encodeJson(*lyrics) : std::string("null")) << "\n";
        };
    }
    if (command == "instant-mix") {
        const ItemID id = ItemID::jellyfin(positional(0, "an item id"));
        MixSeed::Kind kind = MixSeed::Kind::track;
        if (parsed.kind) {
            const auto &names = MixSeed::caseNames;
            const auto found = std::find(names.begin(), names.end(), *parsed.kind);
            if (found == names.end())
                usage("unknown kind " + *parsed.kind + " (" + kindNames() + ")");
            // The position in caseNames is used as the enumerator's value, so the names must stand
            // in the order of MixSeed::Kind, counted from 0.
            kind = MixSeed::Kind(found - names.begin());
        }
        int64_t limit = 50;
        if (parsed.limit) {
            // std::stoll throws both for text that does not start with a number and for one too
            // large for its type; either ends as the usage error below.
            try {
                limit = std::stoll(*parsed.limit);
            } catch (const std::exception &) {
                usage("--limit needs a number");
            }
        }
        const MixSeed seed = MixSeed::make(kind, id);
        return [s, seed, limit]() -> QCoro::Task<void> {
            const std::vector<Track> tracks = co_await s->instantMix(seed, limit);
            printTracks(tracks);
        };
    }
    if (command == "radio") {
        const std::string name = positional(0, "a station");
        const auto station = fromRawValue<Station>(name);
        if (!station)
            usage("unknown station " + name + " (" + rawValueNames<Station>() + ")");
        return [s, station = *station]() -> QCoro::Task<void> {
            // The server outlives the call; the service only borrows it.
            const RadioService radio(std::shared_ptr<MusicServer>(s, [](MusicServer *) {}));
            const std::vector<Track> tracks = co_await radio.batch(RadioSource::station(station), {});
            printTracks(tracks);
        };
    }
    if (command == "report") {
        const std::string which = positional(0, "start, progress or stop");
        const ItemID id = ItemID::jellyfin(positional(1, "a track id"));
        // Checked before any request is sent. It also lets the last else in the closure stand for
        // stop without another test.
        if (which != "start" && which != "progress" && which != "stop")
            usage("report needs start, progress or stop");
        double position = 0;
        if (parsed.position) {
            try {
                position = std::stod(*parsed.position);
            } catch (const std::exception &) {
                usage("--position needs seconds");
            }
        }
        return [s, which, id, quality, position]() -> QCoro::Task<void> {
            // The report calls take a plan, so one is made first; the sessionID printed afterwards
            // is that plan's.
            const PlaybackPlan plan = co_await planFor(*s, id, quality);
            if (which == "start")
                co_await s->reportPlaybackStart(plan, position);
            else if (which == "progress")
                co_await s->reportPlaybackProgress(plan, position, false);
            else
                co_await s->reportPlaybackStopped(plan, position);
            std::cout << nlohmann::json{{"reported", which}, {"sessionID", plan.sessionID}}.dump() << "\n";
        };
    }
    // No test is needed here: isPlaybackCommand let only listed names in, and each of the others
    // has returned above.
    const ItemID id = ItemID::jellyfin(positional(0, "an item id"));
    return [s, id]() -> QCoro::Task<void> {
        // Taken when the work runs, not when the closure is built, so the play is dated at the
        // moment of the request.
        const Date now = Date::now();
        co_await s->markPlayed(id, now);
        std::cout << nlohmann::json{{"marked", id.rawValue}}.dump() << "\n";
    };
}

} // namespace ostrel::tool
