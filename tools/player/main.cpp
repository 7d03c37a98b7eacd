// ostrel-player: the Player with the real audio engine and a Jellyfin server, driven from the command
// line and standard input.
//
//   ostrel-player --server URL --account FILE [--out FILE.wav] [--rate HZ] [--state DIR]
//                 [--quality original|high|medium|low] [--exit-at-end] [--mpris]
//                 [--serve [--name NAME] [--address ADDR]] COMMAND [ARGS]
//   COMMAND: play-album ID [--start N] [--shuffle] | play-playlist ID | play-tracks ID... | idle
//            | radio track:ID|artist:ID|station:NAME|decade:YEAR
//
// Without --out it plays through the sound server; with it, into a WAV file as fast as the engine
// mixes. --state DIR holds its offline index, stream cache and settings (a temporary folder when
// absent; Ostrel/session/SessionStores.h), and the downloads `ostrel-offline` keeps there. It runs the
// application's own session core (Ostrel/session/SessionCore.h) over that folder. One JSON line per event on standard output:
//   {"type":"state", ...the observed values that changed in one turn of the event loop...}
//   {"type":"engine","event":"started"|"ended"|"failed","token":T[,"failure":F]}
//   {"type":"diagnostic","diagnostic":{"kind":K,"delivered":{...},"codec":C,"sampleRate":R,...}|null}
//      when the playing item's diagnostic changes (Player::diagnostic: source kind, delivered format,
//      levelling gain, and the decoder's codec, format and frame counts once the engine reports them)
//   {"type":"report","kind":"start"|"progress"|"stop","item":ID,"session":S,"position":P,"paused":B}
//   {"type":"outbox","step":"hold"|"holdStop"|"drop"|"release"|"enqueue"|"send"|"sent"[,"item":ID]}
//   {"type":"error","message":...}
//   {"type":"lyrics",...}, {"type":"playlist","id":ID,"name":N}, {"type":"mpris","name":BUS-NAME}
// Commands on standard input, one per line: see Commands.h (--help lists them). --mpris publishes the
// Player as an MPRIS media player on the session bus, so playerctl and media keys control it.
// --exit-at-end ends the program when the queue has played to its end (the Player has finished, and no
// autoplay suggestion waits) and the last reports went out.
// --serve offers this process as a play-on player of the account on the local network (tools/player/
// Serve.h): "Available as a player" is switched on in the state folder's settings, so the device id (and
// the name given with --name) is the state folder's own; --address is where it listens (all IPv4
// addresses by default). "choose DEVICE|this" on standard input picks the play target.
// The account's token is never printed. Exit status: 0, 1 on failure, 2 on bad usage.
#include "Ostrel/session/SessionCore.h"
#include "Ostrel/session/SessionStores.h"
#include "OstrelAudio/engine/AudioEngine.h"
#include "OstrelAudio/output/WavFileSink.h"
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ServerErrorText.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/RequestText.h"
#include "OstrelPlayback/Player.h"
#include "OstrelPlayback/mpris/MprisService.h"
#include "OstrelPlayback/mpris/RouteWatch.h"
#include "OstrelPlayback/mpris/SleepWatcher.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "tools/common/AccountFile.h"
#include "tools/common/ToolMessages.h"
#include "tools/player/Commands.h"
#include "tools/player/Serve.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

const std::string usageText =
    std::string("usage: ostrel-player --server URL --account FILE [--out FILE.wav] [--rate HZ] [--state DIR]\n"
                "                     [--quality original|high|medium|low] [--exit-at-end] [--mpris]\n"
                "                     [--serve [--name NAME] [--address ADDR]] COMMAND\n"
                "COMMAND: play-album ID [--start N] [--shuffle] | play-playlist ID | play-tracks ID... | idle\n"
                "         | ") +
    tool::radioUsage +
    "\n--mpris: publish the player on the session bus for playerctl and media keys\n"
    "--serve: offer this process as a play-on player of the account (\"Available as a player\" on in the\n"
    "  state folder's settings, which hold its device id); --name NAME: its player name (the computer's\n"
    "  when absent); --address ADDR: the IPv4 or IPv6 address it listens on (all IPv4 addresses when\n"
    "  absent). Prints {\"type\":\"remote\",\"event\":\"attached\"|\"listening\"|\"state\",...} lines (the\n"
    "  play-on target and the players found: tools/player/Serve.h).\n" +
    tool::commandUsage;

// What parse read from the command line. An optional without a value means the option was not
// given, which is kept apart from any given value: --start 0 still counts as given and is refused
// without play-album. ids holds the arguments after the command, which are item IDs or, for radio,
// the single source text.
struct Options {
    std::string server;
    std::string accountFile;
    std::optional<QString> out;
    std::optional<int64_t> rate;
    std::optional<QString> stateDir;
    std::optional<Quality> quality;
    bool exitAtEnd = false;
    bool mpris = false;
    bool serve = false;
    std::optional<std::string> name;
    std::optional<QHostAddress> address;
    std::string command;
    std::vector<std::string> ids;
    std::optional<int64_t> start;
    bool shuffle = false;
};

constexpr const char *toolName = "ostrel-player";

[[noreturn]] void usage(const std::string &problem)
{
    tool::exitWithUsageError(toolName, problem);
}

using tool::wholeNumber;

// Reads the arguments left to right, then checks the combination. The first argument that is not
// an option becomes the command and later ones go to ids, so play-album 42 --shuffle and --shuffle
// play-album 42 give the same result. A repeated option keeps its last value. usage does not
// return, so code after a check can rely on it.
Options parse(int argc, char **argv)
{
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Takes the next argument and moves i onto it, so the loop's ++i then skips it. With
        // --rate 48000 at positions 2 and 3, i goes from 2 to 3 here and to 4 in the loop. args
        // does not change size, so the reference arg still names the option.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                usage(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << usageText;
            std::exit(0);
        } else if (arg == "--server") {
            options.server = value();
        } else if (arg == "--account") {
            options.accountFile = value();
        } else if (arg == "--out") {
            options.out = QString::fromStdString(value());
        } else if (arg == "--rate") {
            const std::string text = value();
            options.rate = wholeNumber(text);
            if (!options.rate || *options.rate < 8000 || *options.rate > 384000)
                usage("--rate takes a rate in Hz from 8000 to 384000, not " + text);
        } else if (arg == "--state") {
            options.stateDir = QString::fromStdString(value());
        } else if (arg == "--quality") {
            const std::string text = value();
            options.quality = fromRawValue<Quality>(text);
            if (!options.quality)
                usage("--quality takes original, high, medium or low, not " + text);
        } else if (arg == "--exit-at-end") {
            options.exitAtEnd = true;
        } else if (arg == "--start") {
            const std::string text = value();
            options.start = wholeNumber(text);
            if (!options.start)
                usage("--start takes a whole number, not " + text);
        } else if (arg == "--shuffle") {
            options.shuffle = true;
        } else if (arg == "--mpris") {
            options.mpris = true;
        } else if (arg == "--serve") {
            options.serve = true;
        } else if (arg == "--name") {
            options.name = value();
        } else if (arg == "--address") {
            const std::string text = value();
            const QHostAddress address(QString::fromStdString(text));
            if (address.isNull())
                usage("--address takes an IPv4 or IPv6 address, not " + text);
            options.address = address;
        } else if (arg.starts_with("--")) {
            usage("unknown option " + arg);
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.ids.push_back(arg);
        }
    }
    if (options.server.empty())
        usage("--server URL is required");
    if (options.accountFile.empty())
        usage("--account FILE is required");
    static const std::set<std::string> commands{"play-album", "play-playlist", "play-tracks", "idle", "radio"};
    if (!commands.contains(options.command))
        usage(options.command.empty() ? "a command is required" : "unknown command " + options.command);
    if ((options.command == "play-album" || options.command == "play-playlist") && options.ids.size() != 1)
        usage(options.command + " takes one ID");
    if (options.command == "play-tracks" && options.ids.empty())
        usage("play-tracks takes at least one ID");
    if (options.command == "idle" && !options.ids.empty())
        usage("idle takes no arguments");
    // start parses the same text again and dereferences the result without a test, so this check
    // has to stay. The size is tested first because front() needs an element.
    if (options.command == "radio" && (options.ids.size() != 1 || !tool::parseRadio(options.ids.front())))
        usage("radio takes one source: track:ID, artist:ID, station:NAME or decade:YEAR");
    if ((options.start || options.shuffle) && options.command != "play-album")
        usage("--start and --shuffle go with play-album");
    if ((options.name || options.address) && !options.serve)
        usage("--name and --address go with --serve");
    return options;
}

// dump() without an indent keeps the object on one line, and std::endl flushes it, so a program
// reading through a pipe gets each event as it happens rather than when a buffer fills.
void printLine(const nlohmann::json &line)
{
    std::cout << line.dump() << std::endl;
}

std::string failureText(const AudioFailure &failure)
{
    if (failure.kind() == AudioFailure::Kind::decode)
        return "decode";
    if (const auto kind = failure.serverError())
        return "source:" + std::string(ServerError::name(*kind));
    return "source";
}

// Coalesces the Player's observed changes into one "state" line per turn of the event loop.
class StatePrinter : public QObject {
public:
    // The single-shot timer with interval 0 fires once control is back in the event loop, so
    // several signals from one Player operation end in one flush. The position has no signal here
    // and therefore appears only in the lines printAll asks for. The player must outlive this
    // object, which keeps a bare pointer.
    explicit StatePrinter(Player *player) : m_player(player)
    {
        m_flush.setSingleShot(true);
        m_flush.setInterval(0);
        connect(&m_flush, &QTimer::timeout, this, &StatePrinter::flush);
        watch(&Player::queueChanged, "queue");
        watch(&Player::queueRevisionChanged, "queueRevision");
        watch(&Player::currentIndexChanged, "currentIndex");
        watch(&Player::isLoadingChanged, "isLoading");
        watch(&Player::noticeChanged, "notice");
        watch(&Player::shuffleChanged, "shuffle");
        watch(&Player::playingFromChanged, "playingFrom");
        watch(&Player::formatBadgeChanged, "formatBadge");
        watch(&Player::engineQueueEndedChanged, "engineQueueEnded");
        watch(&Player::isPlayingChanged, "isPlaying");
        watch(&Player::seekCountChanged, "seekCount");
        watch(&Player::repeatModeChanged, "repeatMode");
        watch(&Player::autoplayUpcomingChanged, "autoplayUpcoming");
    }

    // Every observed value at once.
    void printAll()
    {
        // Replaces whatever was collected: the list holds each name that watch registers, plus
        // position, so no pending change is lost. A timer that was already running later finds
        // m_changed empty and prints nothing. A name added to the constructor has to be added here
        // and in flush.
        m_changed = {"queue",     "queueRevision", "currentIndex", "isLoading",        "notice",
                     "shuffle",   "playingFrom",   "formatBadge",  "engineQueueEnded", "isPlaying",
                     "seekCount", "position",      "repeatMode",   "autoplayUpcoming"};
        flush();
    }

private:
    // name is captured as a pointer and read when the signal fires, so it must be a string literal
    // or otherwise live as long. m_changed is a set, so a property that changes three times in one
    // turn is still listed once; starting a running timer only restarts it.
    template <typename Signal>
    void watch(Signal signal, const char *name)
    {
        connect(m_player, signal, this, [this, name] {
            m_changed.insert(name);
            m_flush.start();
        });
    }

    // Reads the values now, not when the signals came: if isPlaying went true and back to false
    // within the turn, the line says false.
    void flush()
    {
        if (m_changed.empty())
            return;
        nlohmann::json line{{"type", "state"}};
        for (const auto &name : m_changed) {
            if (name == "queue" || name == "autoplayUpcoming") {
                // The tracks, and the entries' ids that skip-to and remove take.
                const auto &list = name == "queue" ? m_player->queue() : m_player->autoplayUpcoming();
                nlohmann::json ids = nlohmann::json::array();
                nlohmann::json entries = nlohmann::json::array();
                // The two arrays are filled together, so position i in both is the same queue
                // entry. A track queued twice gives the same track id twice.
                for (const auto &entry : list) {
                    ids.push_back(entry.track.id().rawValue);
                    entries.push_back(entry.id.toString(QUuid::WithoutBraces).toStdString());
                }
                line[name] = ids;
                line[name == "queue" ? "entries" : "autoplayEntries"] = entries;
            } else if (name == "repeatMode") {
                line[name] = std::string(rawValue(m_player->repeatMode()));
            } else if (name == "queueRevision") {
                line[name] = m_player->queueRevision();
            } else if (name == "currentIndex") {
                line[name] = m_player->currentIndex() ? nlohmann::json(*m_player->currentIndex()) : nullptr;
            } else if (name == "isLoading") {
                line[name] = m_player->isLoading();
            } else if (name == "notice") {
                line[name] = m_player->notice() ? nlohmann::json(*m_player->notice()) : nullptr;
            } else if (name == "shuffle") {
                line[name] = m_player->shuffle();
            } else if (name == "playingFrom") {
                line[name] = m_player->playingFrom() ? nlohmann::json(*m_player->playingFrom()) : nullptr;
            } else if (name == "formatBadge") {
                line[name] = m_player->formatBadge() ? nlohmann::json(m_player->formatBadge()->text) : nullptr;
            } else if (name == "engineQueueEnded") {
                line[name] = m_player->engineQueueEnded();
            } else if (name == "isPlaying") {
                line[name] = m_player->isPlaying();
            } else if (name == "seekCount") {
                line[name] = m_player->seekCount();
            } else if (name == "position") {
                line[name] = m_player->position();
            }
        }
        m_changed.clear();
        printLine(line);
    }

    Player *m_player;
    QTimer m_flush;
    std::set<std::string> m_changed;
};

// The tracks the command names.
QCoro::Task<std::vector<Track>> tracksFor(std::shared_ptr<MusicServer> server, Options options)
{
    // Album and playlist tracks come from the server, and a ServerError thrown there passes
    // through to the catch block in start. play-tracks makes no request: its tracks are built from
    // the IDs alone.
    if (options.command == "play-album")
        co_return co_await server->albumTracks(ItemID::jellyfin(options.ids.front()));
    if (options.command == "play-playlist") {
        const auto entries = co_await server->playlistEntries(ItemID::jellyfin(options.ids.front()));
        std::vector<Track> tracks;
        for (const auto &entry : entries)
            tracks.push_back(entry.track);
        co_return tracks;
    }
    co_return tool::tracksFromIDs(options.ids);
}

// Carries out the command given at launch, as a coroutine that main starts just before the event
// loop. server and options are taken by value so that the coroutine keeps its own copies across
// its waits. status points at main's variable, which main returns after the loop, so a failure is
// recorded there before quit is called. idle leaves the player to the commands on standard input.
QCoro::Task<void> start(Player *player, std::shared_ptr<MusicServer> server, Options options, int *status)
{
    if (options.command == "idle")
        co_return;
    // The Player can be destroyed while a request is awaited; QPointer then turns null, and each
    // use of the player after a co_await tests it first.
    QPointer<Player> guard(player);
    if (options.command == "radio") {
        auto radio = tool::parseRadio(options.ids.front());
        co_await player->startRadio(std::move(radio->source), std::move(radio->context), true);
        // With --exit-at-end an empty window ends the program with status 1, since there is
        // nothing whose end could trigger the exit. Without the option the process stays up and
        // takes further commands.
        if (guard && player->window().empty() && options.exitAtEnd) {
            *status = 1;
            QCoreApplication::quit();
        }
        co_return;
    }
    std::vector<Track> tracks;
    try {
        tracks = co_await tracksFor(server, options);
    } catch (const ServerError &error) {
        const std::string what = options.command == "play-album"      ? "the album " + options.ids.front()
                                 : options.command == "play-playlist" ? "the playlist " + options.ids.front()
                                                                      : "the tracks";
        const std::string message =
            "cannot fetch " + what + " from " + options.server + ": " + std::string(serverErrorText(error.kind()));
        printLine({{"type", "error"}, {"message", message}});
        tool::failure(toolName, message);
        *status = 1;
        QCoreApplication::quit();
        co_return;
    }
    if (!guard)
        co_return;
    if (tracks.empty()) {
        printLine({{"type", "error"}, {"message", "nothing to play"}});
        tool::failure(toolName, "nothing to play: " +
                                    (options.command == "play-album"      ? "the album " + options.ids.front()
                                     : options.command == "play-playlist" ? "the playlist " + options.ids.front()
                                                                          : std::string("the command")) +
                                    " has no tracks");
        *status = 1;
        QCoreApplication::quit();
        co_return;
    }
    std::optional<PlayContext> context;
    // Only an album gets a context: its title comes from the first track, or is "Album" when that
    // track has no album title. front() relies on the empty case having returned above, and this
    // has to run before tracks is moved into play.
    if (options.command == "play-album")
        context = PlayContext{tracks.front().albumTitle().value_or("Album"),
                              HistorySubject::album(ItemID::jellyfin(options.ids.front()))};
    co_await player->play(std::move(tracks), options.start, options.shuffle, context, true);
    if (guard && player->window().empty() && options.exitAtEnd) {
        // Nothing could be played.
        *status = 1;
        QCoreApplication::quit();
    }
}

} // namespace

// Checks the arguments, account, URL and state folder first, so those failures return before the
// core exists. The inner block then owns the stores, the core and what hangs on them. Its locals
// are destroyed in reverse order, and the lambdas that capture them by reference depend on that
// order of declaration.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parse(argc, argv);

    std::string why;
    const auto account = tool::readAccount(options.accountFile, &why);
    if (!account)
        return tool::failure(toolName, why);
    // StrictMode rejects malformed text instead of correcting it. Scheme and host are tested
    // separately because a valid QUrl need not have them: music:8096 parses with music as its
    // scheme and no host, and is refused here.
    const QUrl serverURL(QString::fromStdString(options.server), QUrl::StrictMode);
    if (!serverURL.isValid() || (serverURL.scheme() != "http" && serverURL.scheme() != "https") ||
        serverURL.host().isEmpty())
        return tool::failure(toolName, "cannot reach " + options.server +
                                           ": the address is not a valid http(s) URL; give one like "
                                           "http://192.168.1.10:8096");

    // Declared outside the inner block so that the folder is removed only after the stores in it
    // are destroyed. It stays empty with --state, whose folder is kept.
    std::optional<QTemporaryDir> temporary;
    QString stateDir;
    if (options.stateDir) {
        stateDir = *options.stateDir;
        if (!QDir().mkpath(stateDir)) {
            return tool::failure(toolName, "cannot create the state folder " + stateDir.toStdString() + ": " +
                                               std::strerror(errno));
        }
    } else {
        temporary.emplace();
        if (!temporary->isValid()) {
            std::cerr << "ostrel-player: cannot create a temporary folder\n";
            return 1;
        }
        stateDir = temporary->path();
    }

    // The same on each run on one machine, whatever the state folder. If the system gives no
    // machine id, only the prefix is left. The play-on device id is read elsewhere: Serving takes
    // it from the settings.
    const std::string deviceID = "ostrel-player-" + QSysInfo::machineUniqueId().toHex().toStdString();
    const std::string deviceName = QSysInfo::machineHostName().toStdString();

    AudioEngine::Options engineOptions;
    engineOptions.followOutputDevice = !options.out && !options.rate;
    engineOptions.initialRate = double(options.rate.value_or(44100));
    if (options.out) {
        const QString out = *options.out;
        engineOptions.makeRenderer = [out](int64_t rate) -> std::unique_ptr<OutputRenderer> {
            return std::make_unique<WavFileSink>(out, int(rate));
        };
    }

    // Outside the block because signOut and start write to it and it is read after the block's
    // objects are gone.
    int status = 0;
    {
        // An optional, so that construction can sit inside the try and the object still live to
        // the end of the block. The authorization header carries the account's token, so
        // credentials must not be printed.
        std::optional<SessionStores> stores;
        try {
            const HttpHeaders credentials{
                {"Authorization",
                 QByteArray::fromStdString(authorizationValue(deviceName, deviceID, OSTREL_VERSION, account->token))}};
            stores.emplace(stateDir, *account, credentials);
        } catch (const std::exception &error) {
            std::cerr << "ostrel-player: " << error.what() << "\n";
            return 1;
        }
        // Leaves the event loop directly instead of through finish, so it does not wait for
        // reports in flight; the teardown after app.exec() still runs.
        const auto signOut = [&status, &options](const ServerError &error) {
            const std::string message = options.server + " signed the account of " + options.accountFile +
                                        " out: " + std::string(serverErrorText(error.kind())) +
                                        "; sign in again with 'ostrel-jellyfin --server " + options.server +
                                        " signin USER --save " + options.accountFile + "'";
            printLine({{"type", "error"}, {"message", message}});
            tool::failure(toolName, message);
            status = 1;
            QCoreApplication::quit();
        };
        // Set once the core is made: MPRIS's Quit ends the program the way "quit" does.
        std::function<void()> finish;

        // The application's session core over the state folder: the account's stores, the Player, the
        // library edits, and (--serve) the command layer and the play-on session.
        SessionCore::Shared shared = stores->shared();
        shared.engine = std::make_shared<AudioEngine>(std::move(engineOptions));
        shared.deviceID = deviceID;
        shared.deviceName = deviceName;
        shared.appVersion = OSTREL_VERSION;
        shared.serverURL = serverURL;
        shared.watchSleep = watchWillSleep;
        if (!options.out)
            shared.watchRoute = watchOutputRoute;
        if (options.mpris) {
            MprisService::Options mpris;
            // finish is captured by reference because it is still empty here and is assigned
            // further down; a copy would stay empty. The test covers a Quit that arrives before
            // the assignment.
            mpris.onQuit = [&finish] {
                if (finish)
                    finish();
            };
            shared.mpris = std::move(mpris);
        }
        // "online on|off" on standard input overrides what the system says.
        auto network = std::make_shared<tool::SwitchableNetwork>(shared.network);
        // covers is declared before the core and so outlives it, which the bare pointer in
        // shared.artwork needs.
        ArtworkDiskCache::Setup coverSetup;
        coverSetup.directory = QDir(stateDir).filePath("artwork");
        coverSetup.pruneAtStart = false;
        ArtworkDiskCache covers(std::move(coverSetup));
        shared.artwork = &covers;
        SessionCore core(*account, shared, signOut, [&](Player::Services &services, SessionCore &made) {
            stores->observe(services, made, [](const std::string &step, const std::optional<ItemID> &item) {
                nlohmann::json line{{"type", "outbox"}, {"step", step}};
                if (item)
                    line["item"] = item->rawValue;
                printLine(line);
            });
            // The same object that setOnline in the commands below switches, so "online off"
            // reaches the Player.
            services.network = network;
            services.reportObserver = [](const std::string &kind, const PlaybackPlan &plan, double position,
                                         bool paused) {
                printLine({{"type", "report"},
                           {"kind", kind},
                           {"item", plan.item.rawValue},
                           {"session", plan.sessionID},
                           {"position", position},
                           {"paused", paused}});
            };
            services.eventObserver = [](const AudioEngineEvent &event) {
                // Indexed by the event's kind, so the order has to match the kinds' numbering. The
                // assertion catches an event type added without a name, but not a changed order.
                static const char *names[] = {"started", "ended", "failed", "outputFailed"};
                static_assert(std::size(names) == std::variant_size_v<AudioEngineEvent::Value>);
                nlohmann::json line{
                    {"type", "engine"}, {"event", names[int(event.kind())]}, {"token", event.token().rawValue}};
                if (const auto *failed = std::get_if<AudioEngineEvent::ItemFailed>(&event.value()))
                    line["failure"] = failureText(failed->failure);
                if (const auto *output = std::get_if<AudioEngineEvent::OutputFailed>(&event.value()))
                    line["reason"] = output->reason;
                printLine(line);
            };
        });
        if (options.mpris) {
            if (!core.mprisName()) {
                std::cerr << "ostrel-player: cannot publish the player on the session bus\n";
                return 1;
            }
            printLine({{"type", "mpris"}, {"name", core.mprisName()->toStdString()}});
        }

        Player &player = *core.player();
        if (options.quality)
            player.setQualityOverride(options.quality);
        StatePrinter printer(&player);
        // Two signals lead here, as either can change the lyrics line. Nothing is printed while
        // loading, so the start of a lookup gives no line; one comes when loading ends or the
        // unavailable flag changes outside loading.
        const auto printLyrics = [&] {
            if (!player.isLoadingLyrics())
                printLine(tool::lyricsLine(player));
        };
        QObject::connect(&player, &Player::isLoadingLyricsChanged, &app, printLyrics);
        QObject::connect(&player, &Player::lyricsUnavailableChanged, &app, printLyrics);
        std::optional<PlayerDiagnostic> printedDiagnostic;
        QObject::connect(&player, &Player::diagnosticChanged, &app, [&] {
            auto diagnostic = player.diagnostic();
            // Compares with the last line printed, so a signal without a new value prints nothing.
            // printedDiagnostic starts empty: an empty diagnostic at the beginning gives no line,
            // and null is printed only after a real one.
            if (diagnostic == printedDiagnostic)
                return;
            printedDiagnostic = std::move(diagnostic);
            printLine({{"type", "diagnostic"},
                       {"diagnostic", printedDiagnostic ? toJson(*printedDiagnostic) : nlohmann::json()}});
        });
        QObject::connect(&player, &Player::systemRouteChanged, &app, [&] {
            const auto &route = player.systemRoute();
            printLine({{"type", "route"}, {"route", route ? nlohmann::json(route->title()) : nlohmann::json()}});
        });

        // A pointer, so that finish can end serving while the core lives on. Declared after the
        // core, which Serving refers to and whose session its destructor stops.
        std::unique_ptr<tool::Serving> serving;
        if (options.serve) {
            serving = std::make_unique<tool::Serving>(
                core, shared.defaults,
                tool::Serving::Options{.name = options.name,
                                       .address = options.address.value_or(QHostAddress(QHostAddress::AnyIPv4)),
                                       .print = printLine});
        }

        // Quit once the reports and outbox sends in flight are done (bounded: at most 10 s more).
        bool quitting = false;
        // Can be reached from the quit command, from MPRIS and, with --exit-at-end, from the
        // Player's signals. The flag goes up before anything is stopped, so a signal sent during
        // the shutdown that calls finish again returns at once. Serving ends first, then the
        // player; the timer lets the event loop go on so that the remaining reports can go out.
        finish = [&] {
            if (quitting)
                return;
            quitting = true;
            serving.reset();
            player.shutdown();
            auto *poll = new QTimer(&app);
            auto waited = std::make_shared<int>(0);
            QObject::connect(poll, &QTimer::timeout, &app, [&, poll, waited] {
                // waited counts only ticks with work still open, because || stops at a true left
                // side. At 50 ms a tick, the 201st such tick quits whatever is still open, about
                // 10 s after the shutdown. waited is shared because the lambda outlives the call
                // of finish.
                if ((player.reportsInFlight() == 0 && !core.outbox()->isSending()) || ++*waited > 200) {
                    poll->stop();
                    app.quit();
                }
            });
            poll->start(50);
        };
        if (options.exitAtEnd) {
            // Ends when the queue has played to its end, not when the engine's queue ends: the engine
            // also runs dry when an item ends before the next one reached it, and the Player goes on
            // (with the next entry, or with the autoplay suggestions waiting after the last one).
            const auto finishIfDone = [&] {
                if (player.hasFinished() && !player.hasNext())
                    finish();
            };
            // Any of the three can be the signal that completes the condition, so it is tested on
            // each; finish tolerates repeated calls.
            QObject::connect(&player, &Player::engineQueueEndedChanged, &app, finishIfDone);
            QObject::connect(&player, &Player::currentIndexChanged, &app, finishIfDone);
            QObject::connect(&player, &Player::queueRevisionChanged, &app, finishIfDone);
        }

        TaskScope commandTasks;
        // Built after finish is assigned, because quit takes a copy of it. choose is null without
        // --serve.
        const tool::CommandContext commands{
            .player = &player,
            .tasks = &commandTasks,
            .print = printLine,
            .printState = [&] { printer.printAll(); },
            .quit = finish,
            .setOnline = [&](bool online) { network->setOnline(online); },
            .choose = options.serve ? std::function<void(std::optional<QUuid>)>([&](std::optional<QUuid> device) {
                // Commands are still read during the wait that finish begins, when serving has
                // already been destroyed.
                if (serving)
                    serving->choose(device);
            })
                                    : nullptr,
        };

        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        std::string pending;
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[4096];
            // Reads whatever is there, up to 4096 bytes, with no regard to line ends. If "onli"
            // comes first and then "ne on", a newline, "quit" and a newline, pending joins them
            // and the loop below runs "online on" and then "quit".
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                // A descriptor at its end stays readable, so the notifier would otherwise fire
                // again and again. A read error takes the same path.
                input.setEnabled(false); // end of input: keep playing
                return;
            }
            pending.append(buffer, size_t(count));
            if (pending.size() > 65536)
                pending.clear(); // no command is that long
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                // The line is copied out and removed before it runs, so pending is already up to
                // date whatever the command does. After the loop pending holds the text after the
                // last newline, or nothing.
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                tool::runCommand(line, commands);
            }
        });

        // A QCoro task begins running at the call, up to its first wait, and continues inside
        // app.exec(). It comes after the connections above so that the first changes are already
        // observed.
        QCoro::Task<void> starting = start(&player, core.server(), options, &status);
        app.exec();
        // Does nothing when finish has already done it. A sign-out or a failed start quits without
        // finish, and then serving is stopped here, ahead of the core's shutdown.
        serving.reset();
        core.shutdown();
    } // the engine's destruction closes the output (the WAV header is completed there)
    // The cancelled waits of the download store and its queue resume and end.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // 0 unless a sign-out or a failed start set it to 1; commands from standard input get no
    // access to it, so their error lines leave it unchanged.
    return status;
}
