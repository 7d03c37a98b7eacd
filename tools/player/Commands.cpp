/*
 * Turns lines of text into calls on a player. A line is split into words, its first word picks the
 * branch, and the arguments are checked before the player or a callback of the context is called;
 * a refused argument gives an error object through context.print and leaves the player as it was.
 * Work that has to wait is handed to context.tasks, so the command returns before it is done. The
 * helpers that parse numbers, switches and UUIDs answer bad text with an empty optional, and the
 * caller words the error. A radio parser and a network status that can be switched by hand stand
 * beside the commands.
 */
#include "tools/player/Commands.h"

#include "OstrelPlayback/Player.h"

#include <QPointer>

#include <cmath>
#include <sstream>

namespace ostrel::tool {

const char *const commandUsage =
    "standard input, one command per line:\n"
    "  pause | resume | toggle | next | previous | seek SECONDS | jump INDEX | skip-to ENTRY-UUID\n"
    "  add ID... | play-next ID... | move OFFSET[,OFFSET...] TO | remove ENTRY-UUID... | clear\n"
    "  save-playlist NAME | shuffle on|off | repeat off|all|one | quality original|high|medium|low|none\n"
    "  volume 0..1 | online on|off | sleep | lyrics | state | quit\n"
    "  choose DEVICE-UUID|this (with --serve: the play-on target, a player found on the network or this\n"
    "    process)\n"
    "  set FIELD VALUE, FIELD one of: sweetFades, gaplessWithinAlbums, levelling, autoplay,\n"
    "    downloadsOnCellular (true|false); fadeSeconds (seconds, 0 or more);\n"
    "    streamQualityWiFi, streamQualityCellular, downloadQuality (original|high|medium|low);\n"
    "    cacheAhead (1|3|5|10)\n"
    "  (move: offsets into the entries after the current one, moved to appear at offset TO)\n";

const char *const radioUsage = "radio track:ID | artist:ID | station:library|deepCuts|favourites | decade:YEAR";

namespace {

// Splits at any run of whitespace and knows no quotes, so no argument can hold a space;
// save-playlist goes back to the raw line for that reason.
std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// stod stops at the first character it cannot use, so the count it gives back is compared with the
// length: "12abc" uses 2 of 5 and is refused. Text without a number or out of range throws, and
// inf and nan, which stod accepts, fail isfinite.
std::optional<double> number(const std::string &text)
{
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && std::isfinite(value))
            return value;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

std::optional<bool> onOff(const std::string &text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

std::optional<QUuid> entryID(const std::string &text)
{
    const QUuid id = QUuid::fromString(QString::fromStdString(text));
    if (id.isNull())
        return std::nullopt;
    return id;
}

// The coroutine may still be waiting after runCommand has returned, so the name and the print
// function are taken by value and live in its frame; references would dangle. Only a ServerError
// becomes an error line; another exception leaves through the task.
QCoro::Task<void> savePlaylist(QPointer<Player> player, std::string name,
                               std::function<void(const nlohmann::json &)> print)
{
    try {
        const Playlist playlist = co_await player->saveQueueAsPlaylist(name);
        print({{"type", "playlist"}, {"id", playlist.id.rawValue}, {"name", playlist.name}});
    } catch (const ServerError &error) {
        print({{"type", "error"}, {"message", "cannot save the playlist: " + std::string(error.what())}});
    }
}

// Applies one playback setting; an error text when the field or the value is not allowed.
std::optional<std::string> applySetting(Player &player, const std::string &field, const std::string &value)
{
    // A working copy: the field is changed here and the whole set goes back to the player only
    // when no problem was found, so a refused value changes nothing.
    PlaybackSettings settings = player.settings();
    const auto flag = [&](bool &target) -> std::optional<std::string> {
        if (value != "true" && value != "false")
            return field + " takes true or false, not " + value;
        target = value == "true";
        return std::nullopt;
    };
    const auto quality = [&](Quality &target) -> std::optional<std::string> {
        const auto parsed = fromRawValue<Quality>(value);
        if (!parsed)
            return field + " takes original, high, medium or low, not " + value;
        target = *parsed;
        return std::nullopt;
    };
    std::optional<std::string> problem;
    if (field == "sweetFades") {
        problem = flag(settings.sweetFades);
    } else if (field == "gaplessWithinAlbums") {
        problem = flag(settings.gaplessWithinAlbums);
    } else if (field == "levelling") {
        problem = flag(settings.levelling);
    } else if (field == "autoplay") {
        problem = flag(settings.autoplay);
    } else if (field == "downloadsOnCellular") {
        problem = flag(settings.downloadsOnCellular);
    } else if (field == "fadeSeconds") {
        const auto seconds = number(value);
        if (!seconds || *seconds < 0)
            problem = "fadeSeconds takes a number of seconds, 0 or more, not " + value;
        else
            settings.fadeSeconds = *seconds;
    } else if (field == "streamQualityWiFi") {
        problem = quality(settings.streamQualityWiFi);
    } else if (field == "streamQualityCellular") {
        problem = quality(settings.streamQualityCellular);
    } else if (field == "downloadQuality") {
        problem = quality(settings.downloadQuality);
    } else if (field == "cacheAhead") {
        const auto count = wholeNumber(value);
        const auto &choices = PlaybackSettings::cacheAheadChoices;
        // The empty case is tested first because the search reads *count. The choices come from
        // PlaybackSettings, while the message and the usage text spell them out and have to be
        // kept in step.
        if (!count || std::find(choices.begin(), choices.end(), *count) == choices.end())
            problem = "cacheAhead takes 1, 3, 5 or 10, not " + value;
        else
            settings.cacheAhead = *count;
    } else {
        problem = "unknown setting " + field;
    }
    if (!problem)
        player.setSettings(settings);
    return problem;
}

} // namespace

// Like number, but for integers: "1.5" uses 1 of 3 characters and is refused, and a value too big
// for long long throws and gives an empty result. A sign is accepted, so "-3" passes and a caller
// that needs a range has to check it.
std::optional<int64_t> wholeNumber(const std::string &text)
{
    try {
        size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// Passes on the base's online changes only while m_forced is not set, since a forced answer does
// not move with the base; changes of kind go through either way. The shared pointer keeps the base
// alive as long as this object.
SwitchableNetwork::SwitchableNetwork(std::shared_ptr<NetworkStatus> base) : m_base(std::move(base))
{
    connect(m_base.get(), &NetworkStatus::isOnlineChanged, this, [this] {
        if (!m_forced)
            Q_EMIT isOnlineChanged();
    });
    connect(m_base.get(), &NetworkStatus::kindChanged, this, &NetworkStatus::kindChanged);
}

void SwitchableNetwork::setOnline(bool online)
{
    // Read before m_forced changes, so that the signal goes out only when the answer differs:
    // switching to offline while already offline sends nothing.
    const bool was = isOnline();
    m_forced = online;
    if (was != online)
        Q_EMIT isOnlineChanged();
}

std::vector<Track> tracksFromIDs(const std::vector<std::string> &ids)
{
    std::vector<Track> tracks;
    for (const auto &id : ids) {
        Track track;
        track.setID(ItemID::jellyfin(id));
        track.setTitle(id);
        tracks.push_back(std::move(track));
    }
    return tracks;
}

std::optional<RadioStart> parseRadio(const std::string &text)
{
    const auto colon = text.find(':');
    // Only the first colon splits, so the value may hold more of them. "track:" has its colon at 5
    // and a length of 6, and is refused for its empty value.
    if (colon == std::string::npos || colon + 1 == text.size())
        return std::nullopt;
    const std::string kind = text.substr(0, colon);
    const std::string value = text.substr(colon + 1);
    if (kind == "track" || kind == "artist") {
        const ItemID id = ItemID::jellyfin(value);
        const MixSeed seed = kind == "track" ? MixSeed::track(id) : MixSeed::artist(id);
        return RadioStart{RadioSource::seed(seed), PlayContext::radio(seed, value, std::nullopt)};
    }
    if (kind == "station") {
        const auto station = fromRawValue<Station>(value);
        if (!station)
            return std::nullopt;
        return RadioStart{RadioSource::station(*station), PlayContext::station(*station)};
    }
    if (kind == "decade") {
        const auto year = wholeNumber(value);
        // A year that is no number and a year without a decade end in the same empty result. The
        // label comes from the decade's start, so a start of 1980 gives "1980s".
        const auto decade = year ? Decade::forYear(*year) : std::nullopt;
        if (!decade)
            return std::nullopt;
        return RadioStart{RadioSource::decade(*decade), PlayContext{std::to_string(decade->start) + "s"}};
    }
    return std::nullopt;
}

// lines is an array even without lyrics, so a reader needs no special case, and a line without a
// time leaves out start. synced looks for the lyrics first, because there may be none to ask.
nlohmann::json lyricsLine(const Player &player)
{
    nlohmann::json lines = nlohmann::json::array();
    if (const auto &lyrics = player.lyrics()) {
        for (const auto &line : lyrics->lines) {
            nlohmann::json item{{"text", line.text}};
            if (line.start)
                item["start"] = *line.start;
            lines.push_back(std::move(item));
        }
    }
    return {{"type", "lyrics"},
            {"loading", player.isLoadingLyrics()},
            {"unavailable", player.lyricsUnavailable()},
            {"synced", player.lyrics() && player.lyrics()->isSynced()},
            {"lines", lines}};
}

// Carries out one line; a blank one does nothing. context.player and context.tasks are used
// without a check and must be set. Mistakes in the line are printed through the context, not
// returned.
void runCommand(const std::string &line, const CommandContext &context)
{
    Player &player = *context.player;
    const auto args = words(line);
    if (args.empty())
        return;
    const std::string &word = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const auto fail = [&](const std::string &message) { context.print({{"type", "error"}, {"message", message}}); };
    // Reports stray arguments itself and tells the caller whether to go on, so a command with
    // extra words does nothing but print the error.
    const auto expectNone = [&] {
        if (!rest.empty())
            fail(word + " takes no arguments");
        return rest.empty();
    };

    if (word == "pause") {
        if (expectNone())
            player.pause();
    } else if (word == "resume") {
        if (expectNone())
            player.resume();
    } else if (word == "toggle") {
        if (expectNone())
            player.togglePlayPause();
    } else if (word == "next") {
        if (expectNone())
            player.next();
    } else if (word == "previous") {
        if (expectNone())
            player.previous();
    } else if (word == "seek") {
        // A missing, an extra and a malformed argument all end as an empty optional and share one
        // message. A negative number passes and goes to the player as it is.
        const auto seconds = rest.size() == 1 ? number(rest[0]) : std::nullopt;
        if (!seconds)
            return fail("seek takes a number of seconds");
        player.seek(*seconds);
    } else if (word == "jump") {
        const auto index = rest.size() == 1 ? wholeNumber(rest[0]) : std::nullopt;
        if (!index || *index < 0 || *index >= int64_t(player.queue().size()))
            return fail("jump takes a queue index from 0 to " + std::to_string(int64_t(player.queue().size()) - 1));
        player.jump(*index);
    } else if (word == "skip-to") {
        const auto id = rest.size() == 1 ? entryID(rest[0]) : std::nullopt;
        if (!id)
            return fail("skip-to takes one queue entry's UUID");
        player.skipTo(*id);
    } else if (word == "add" || word == "play-next") {
        if (rest.empty())
            return fail(word + " takes at least one track ID");
        auto task = word == "add" ? player.addToQueue(tracksFromIDs(rest)) : player.playNext(tracksFromIDs(rest));
        context.tasks->start(std::move(task));
    } else if (word == "move") {
        if (rest.size() != 2)
            return fail("move takes OFFSET[,OFFSET...] TO");
        std::vector<int64_t> offsets;
        std::istringstream list(rest[0]);
        // getline cuts at the commas: "2,5" gives 2 and 5, while "1,,2" gives an empty item that
        // wholeNumber refuses. The offsets are read in full before the player is called, and their
        // range is not checked here.
        for (std::string item; std::getline(list, item, ',');) {
            const auto offset = wholeNumber(item);
            if (!offset)
                return fail("move takes whole-number offsets, not " + item);
            offsets.push_back(*offset);
        }
        const auto destination = wholeNumber(rest[1]);
        if (!destination)
            return fail("move takes a whole-number destination, not " + rest[1]);
        player.moveUpcoming(offsets, *destination);
    } else if (word == "remove") {
        if (rest.empty())
            return fail("remove takes at least one queue entry's UUID");
        // Two passes: every UUID is parsed before the first removal, so one bad argument leaves
        // the queue untouched.
        std::vector<QUuid> ids;
        for (const auto &text : rest) {
            const auto id = entryID(text);
            if (!id)
                return fail("remove takes queue entry UUIDs, not " + text);
            ids.push_back(*id);
        }
        for (const auto &id : ids)
            player.remove(id);
    } else if (word == "clear") {
        if (expectNone())
            player.clearUpcoming();
    } else if (word == "save-playlist") {
        // The name comes from the raw line to keep its inner spaces. For "save-playlist My  Mix"
        // the word starts at 0 and is 13 long, the first character other than a space is at 14,
        // and the rest from there is the name.
        const auto space = line.find_first_not_of(' ', line.find(word) + word.size());
        if (space == std::string::npos)
            return fail("save-playlist takes a NAME");
        context.tasks->start(savePlaylist(QPointer<Player>(&player), line.substr(space), context.print));
    } else if (word == "shuffle") {
        const auto on = rest.size() == 1 ? onOff(rest[0]) : std::nullopt;
        if (!on)
            return fail("shuffle takes on or off");
        player.setShuffle(*on);
    } else if (word == "repeat") {
        const auto mode = rest.size() == 1 ? fromRawValue<RepeatMode>(rest[0]) : std::nullopt;
        if (!mode)
            return fail("repeat takes off, all or one");
        player.setRepeat(*mode);
    } else if (word == "set") {
        if (rest.size() != 2)
            return fail("set takes FIELD VALUE");
        if (const auto problem = applySetting(player, rest[0], rest[1]))
            fail(*problem);
    } else if (word == "quality") {
        // none is handled before the parsing because it clears the override instead of naming a
        // quality.
        if (rest.size() == 1 && rest[0] == "none")
            return player.setQualityOverride(std::nullopt);
        const auto quality = rest.size() == 1 ? fromRawValue<Quality>(rest[0]) : std::nullopt;
        if (!quality)
            return fail("quality takes original, high, medium, low or none");
        player.setQualityOverride(*quality);
    } else if (word == "volume") {
        const auto volume = rest.size() == 1 ? number(rest[0]) : std::nullopt;
        if (!volume || *volume < 0 || *volume > 1)
            return fail("volume takes a number from 0 to 1");
        player.setVolume(*volume);
    } else if (word == "online") {
        const auto on = rest.size() == 1 ? onOff(rest[0]) : std::nullopt;
        if (!on)
            return fail("online takes on or off");
        context.setOnline(*on);
    } else if (word == "sleep") {
        if (expectNone())
            player.pauseForSleep();
    } else if (word == "lyrics") {
        if (expectNone())
            context.print(lyricsLine(player));
    } else if (word == "state") {
        if (expectNone())
            context.printState();
    } else if (word == "quit") {
        if (expectNone())
            context.quit();
    } else if (word == "choose") {
        // The callback may be empty, so it is tested before any argument is looked at.
        if (!context.choose)
            return fail("choose needs --serve");
        if (rest.size() != 1)
            return fail("choose takes a device UUID or this");
        // An empty optional stands for this process, a UUID for another device.
        if (rest[0] == "this")
            return context.choose(std::nullopt);
        const auto device = entryID(rest[0]);
        if (!device)
            return fail("choose takes a device UUID or this, not " + rest[0]);
        context.choose(*device);
    } else {
        fail("unknown command " + word + " (ostrel-player --help lists them)");
    }
}

} // namespace ostrel::tool
