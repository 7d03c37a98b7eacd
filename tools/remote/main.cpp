// ostrel-remote: the play-on transport from the command line: serve a small in-memory player, list the
// players on the local network, and ask, command or watch one of them.
//
//   ostrel-remote serve  --key-file FILE ACCOUNT [--name NAME] [--device-id UUID] [--address ADDRESS]
//   ostrel-remote list   ACCOUNT [--device-id UUID] [--wait SECONDS]
//   ostrel-remote status DEVICE --key-file FILE ACCOUNT [--timeout SECONDS]
//   ostrel-remote send   DEVICE ACTION-JSON --key-file FILE ACCOUNT [--timeout SECONDS]
//   ostrel-remote watch  DEVICE --key-file FILE ACCOUNT [--timeout SECONDS] [--for SECONDS]
//   ostrel-remote keygen --out FILE
//   ACCOUNT: --tag TAG | --server-id ID --user-id ID
//
// Output is one JSON line per fact on standard output; failures are one line on standard error. The key
// is read from a file holding its base64 text and is never printed. Exit status: 0, 1 on failure, 2 on
// bad usage. Nothing waits for ever: finding a device is limited by --timeout (10 s), and watch ends
// after --for seconds when given (else when it is killed).
#include "OstrelCore/json/Json.h"
#include "OstrelCore/link/RemoteAccountTag.h"
#include "OstrelCore/link/RemoteTiming.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelRemote/NetworkRemotePlayerLink.h"
#include "OstrelRemote/RemotePlayerServer.h"
#include "OstrelRemote/RemotePlayersBrowser.h"
#include "tools/common/ToolMessages.h"
#include "tools/remote/MemoryPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>
#include <QTimer>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

constexpr const char *usageText =
    "usage: ostrel-remote serve  --key-file FILE ACCOUNT [--name NAME] [--device-id UUID] [--address ADDRESS]\n"
    "       ostrel-remote list   ACCOUNT [--device-id UUID] [--wait SECONDS]\n"
    "       ostrel-remote status DEVICE --key-file FILE ACCOUNT [--timeout SECONDS]\n"
    "       ostrel-remote send   DEVICE ACTION-JSON --key-file FILE ACCOUNT [--timeout SECONDS]\n"
    "       ostrel-remote watch  DEVICE --key-file FILE ACCOUNT [--timeout SECONDS] [--for SECONDS]\n"
    "       ostrel-remote keygen --out FILE\n"
    "ACCOUNT: --tag TAG (16 hexadecimal digits) | --server-id ID --user-id ID\n"
    "DEVICE: a player's device ID (UUID). ACTION-JSON: one play-on action, e.g. '{\"next\":{}}',\n"
    "  '{\"setPlaying\":{\"_0\":true}}', '{\"seek\":{\"to\":30}}', '{\"askForState\":{}}'.\n"
    "serve answers every command of its account and pushes its state on every change and every 10 s while\n"
    "playing; list prints the players found after --wait seconds (3); watch prints every state and change\n"
    "of reachability. --timeout (10) limits finding and reaching the device. The key file holds the key's\n"
    "base64 text; keygen writes a new one with mode 0600. No key is ever printed.\n";

// The command line after parse(): the command word, its positional arguments, and the option
// values keyed by name without the leading dashes.
struct Options {
    std::string command;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> values;

    // Gives nullopt for an option that was not given, which lets callers tell a missing option
    // from an empty value.
    std::optional<std::string> value(const std::string &name) const
    {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
};

// Being noreturn, it can end a function that must return a value, as accountTagOf() does, and code
// after a call may rely on the check having passed.
[[noreturn]] void usage(const std::string &problem)
{
    tool::exitWithUsageError("ostrel-remote", problem);
}

[[noreturn]] void fail(const std::string &message)
{
    tool::exitWithFailure("ostrel-remote", message);
}

void printLine(const Json &json)
{
    // std::endl flushes each line, so a program reading through a pipe sees an event at once and
    // not when a buffer fills.
    std::cout << json.dump() << std::endl;
}

// Sorts the arguments in one pass: a word with two dashes takes the next word as its value, the
// first other word is the command, and the rest are its arguments. Options may therefore stand
// before or after the command. Names and argument counts are checked here, but whether an option
// suits the command is not.
Options parse(const QStringList &args)
{
    static const std::vector<std::string> known{"key-file", "tag",  "server-id", "user-id", "name", "device-id",
                                                "address",  "wait", "timeout",   "for",     "out"};
    Options options;
    // Starts at 1 because the first argument is the program's own name.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const std::string arg = args[i].toStdString();
        if (arg == "--help" || arg == "-h") {
            std::cout << usageText;
            std::exit(0);
        }
        if (arg.rfind("--", 0) == 0) {
            const std::string name = arg.substr(2);
            if (std::find(known.begin(), known.end(), name) == known.end())
                usage("unknown option " + arg);
            if (i + 1 >= args.size())
                usage("option " + arg + " needs a value");
            // Moves i on, so the value is not read again as an argument. It is taken as it stands,
            // even if it begins with dashes, and a repeated option keeps its last value.
            options.values[name] = args[++i].toStdString();
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.arguments.push_back(arg);
        }
    }
    static const std::map<std::string, std::size_t> argumentCounts{{"serve", 0}, {"list", 0},  {"status", 1},
                                                                   {"send", 2},  {"watch", 1}, {"keygen", 0}};
    if (options.command.empty())
        usage("no command given (serve, list, status, send, watch, keygen)");
    const auto count = argumentCounts.find(options.command);
    if (count == argumentCounts.end())
        usage("unknown command " + options.command + " (serve, list, status, send, watch, keygen)");
    // control() indexes the arguments without checking their number, so the count has to be exact
    // before any command runs.
    if (options.arguments.size() != count->second)
        usage(options.command + " takes " + std::to_string(count->second) + " argument(s)");
    return options;
}

double seconds(const Options &options, const std::string &name, double fallback)
{
    const auto text = options.value(name);
    if (!text)
        return fallback;
    char *end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // The first test refuses text without a number, the second trailing text such as the s in 10s,
    // and isfinite() refuses inf and nan, which strtod() accepts. The upper bound keeps the
    // callers' conversion in range: 86400 s is 86,400,000 ms, which fits an int.
    if (end == text->c_str() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 86400)
        usage("--" + name + " takes a number of seconds from 0 to 86400");
    return value;
}

QUuid uuidOption(const std::string &text, const std::string &what)
{
    const QUuid id(QString::fromStdString(text));
    // QUuid turns text it cannot parse into the null UUID, so this test catches malformed input
    // and refuses an all-zero UUID as well.
    if (id.isNull())
        usage(what + " is not a UUID: " + text);
    return id;
}

// Accepts exactly one of two forms: a tag, returned as given, or both IDs, from which the tag is
// computed. One ID alone, a tag together with an ID, or nothing at all ends in the usage error.
std::string accountTagOf(const Options &options)
{
    const auto tag = options.value("tag");
    const auto serverID = options.value("server-id");
    const auto userID = options.value("user-id");
    if (tag && !serverID && !userID)
        return *tag;
    if (!tag && serverID && userID)
        return remoteAccountTag(*serverID, *userID);
    usage("give either --tag or both --server-id and --user-id");
}

SharedPlayerKey keyOf(const Options &options)
{
    const auto path = options.value("key-file");
    if (!path)
        usage(options.command + " needs --key-file");
    QFile file(QString::fromStdString(*path));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot open " + *path + ": " + file.errorString().toStdString());
    // At most 1024 bytes are read, so a wrong path to a huge file costs little. Trimming removes
    // the line break that keygen writes after the base64 text.
    const QByteArray text = file.read(1024).trimmed();
    auto key = SharedPlayerKey::fromBase64(text.toStdString());
    if (!key)
        fail("cannot read " + *path + ": not a 32-byte key in base64");
    return *key;
}

Json stateJson(const std::string &event, const PlayerState &state)
{
    return Json{{"event", event}, {"state", toJson(state)}};
}

// ---- keygen ---------------------------------------------------------------------------------------

int keygen(const Options &options)
{
    const auto out = options.value("out");
    if (!out)
        usage("keygen needs --out FILE");
    const std::string text = SharedPlayerKey::random().base64() + "\n";
    // QSaveFile writes to a temporary file and renames it on commit(), so a failure on the way
    // leaves an existing key file as it was.
    QSaveFile file(QString::fromStdString(*out));
    // The mask applies to the whole process, so it is set just around open() and put back before
    // anything else runs. It clears the group and other bits: 0666 becomes 0600.
    const mode_t previous = ::umask(077); // the file is made with mode 0600
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(previous);
    if (!opened)
        fail("cannot write " + *out + ": " + file.errorString().toStdString());
    // When a file is being replaced, QSaveFile takes over its permissions, which may be wider.
    // They are narrowed here, before the key is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.data(), static_cast<qint64>(text.size()));
    // commit() also fails if the write before it failed, which is why the result of write() is not
    // looked at.
    if (!file.commit())
        fail("cannot write " + *out + ": " + file.errorString().toStdString());
    printLine(Json{{"event", "keygen"}, {"file", *out}});
    return 0;
}

// ---- serve ----------------------------------------------------------------------------------------

struct Serving {
    std::unique_ptr<tools::MemoryPlayer> player;
    std::unique_ptr<RemotePlayerServer> server;
};

// The server's handler for each command it receives. It applies the command, prints the outcome
// and returns the new state as the answer; nullopt means the command was refused.
QCoro::Task<std::optional<PlayerState>> runCommand(Serving *serving, PlayerCommand command)
{
    const auto kind = command.action.kind();
    auto state = serving->player->apply(command);
    printLine(Json{{"event", state ? "ran" : "refused"},
                   {"action", PlayerCommand::Action::caseNames[static_cast<std::size_t>(kind)]}});
    // askForState changes nothing, so its answer goes to the asker alone; every other accepted
    // command is pushed with broadcast() too.
    if (state && kind != PlayerCommand::Action::Kind::askForState)
        serving->server->broadcast(*state);
    co_return state;
}

// Sets up the player and its server, then returns; from there on the callbacks do the work inside
// the event loop. The options are taken by value, so the coroutine holds its own copy while it is
// suspended.
QCoro::Task<void> serve(Options options, Serving *serving)
{
    const SharedPlayerKey key = keyOf(options);
    const std::string tag = accountTagOf(options);
    // Without --device-id the ID is new on each run, so a controller that should find this player
    // again needs a fixed one.
    const QUuid deviceID =
        options.value("device-id") ? uuidOption(*options.value("device-id"), "--device-id") : QUuid::createUuid();
    const std::string name = options.value("name").value_or(QSysInfo::machineHostName().toStdString());
    RemotePlayerServer::Config config;
    if (const auto address = options.value("address")) {
        config.listenAddress = QHostAddress(QString::fromStdString(*address));
        // QHostAddress is null for text it cannot parse; without this check a mistyped address
        // would go on into the server's configuration.
        if (config.listenAddress.isNull())
            usage("--address is not an IP address: " + *address);
    }
    // Made before the server, because the handler given to the server uses the player as soon as a
    // command arrives.
    serving->player = std::make_unique<tools::MemoryPlayer>(deviceID, name);
    serving->server = std::make_unique<RemotePlayerServer>(
        RemoteAnnouncement{name, deviceID, remoteProtocolVersion, tag}, key,
        [serving](PlayerCommand command) { return runCommand(serving, std::move(command)); }, config);
    uint16_t port = 0;
    try {
        port = co_await serving->server->start();
    } catch (const std::exception &error) {
        fail(std::string("cannot serve: ") + error.what());
    }
    // The port is known only once start() has finished, so this line also tells a calling script
    // that the server is listening.
    printLine(Json{{"event", "listening"},
                   {"port", port},
                   {"deviceID", deviceID.toString(QUuid::WithoutBraces).toUpper().toStdString()}});
    // The server is the context object, so the connection ends with it and the lambda cannot run
    // after the server is destroyed. An unavailable advertiser is only reported; the server is
    // left running.
    QObject::connect(
        serving->server->advertiser(), &RemoteAdvertiser::stateChanged, serving->server.get(),
        [serving](RemoteAdvertiser::State state) {
            if (state == RemoteAdvertiser::State::established)
                printLine(Json{{"event", "advertised"}, {"name", serving->server->advertiser()->registeredName()}});
            else if (state == RemoteAdvertiser::State::unavailable)
                std::cerr << "ostrel-remote: cannot advertise: Avahi is not usable\n";
        });
    // The server is the timer's parent and deletes it. The timer itself never stops; a tick while
    // the player is paused simply sends nothing.
    auto *push = new QTimer(serving->server.get());
    QObject::connect(push, &QTimer::timeout, serving->server.get(), [serving] {
        if (serving->player->isPlaying())
            serving->server->broadcast(serving->player->state());
    });
    push->start(10000);
}

// ---- the controller commands ----------------------------------------------------------------------

struct Controlling {
    std::unique_ptr<RemotePlayersBrowser> browser;
    std::unique_ptr<NetworkRemotePlayerLink> link;
};

// Waits until the browser lists the device, up to the time-out.
QCoro::Task<bool> find(RemotePlayersBrowser *browser, QUuid deviceID, double timeoutSeconds)
{
    // Each update carries a list of players that is searched as a whole, so the device may turn up
    // in the first update or in a later one.
    auto stream = browser->updates();
    CancelSource stop;
    // The timer cancels the pending next(), which then throws CancellationError; the loop has no
    // other limit on its waiting.
    QTimer::singleShot(static_cast<int>(timeoutSeconds * 1000), [stop]() mutable { stop.cancel(); });
    try {
        while (auto update = co_await stream->next(stop.token())) {
            for (const auto &player : update->players)
                if (player.deviceID == deviceID)
                    co_return true;
            // Tested after the players, so a device that is listed counts as found even if the
            // same update reports denied access.
            if (update->accessDenied)
                fail("cannot browse: Avahi is not usable");
        }
    } catch (const CancellationError &) {
    }
    // Reached when the time-out cancels the wait or when the stream ends by itself; the caller
    // reports both as not found.
    co_return false;
}

// Runs status, send and watch, which share the way to the device: check the input, find the
// player, connect. Then watch prints events, while the other two send one command and print the
// answer.
QCoro::Task<int> control(Options options, Controlling *controlling)
{
    const QUuid deviceID = uuidOption(options.arguments[0], "DEVICE");
    const double timeout = seconds(options, "timeout", 10);
    // Stays empty for status and watch. It is decoded before any network work, so bad JSON is
    // reported at once and not after a search.
    std::optional<PlayerCommand::Action> action;
    if (options.command == "send") {
        try {
            action = decodeJson<PlayerCommand::Action>(options.arguments[1]);
        } catch (const JsonError &error) {
            usage("ACTION-JSON is no play-on action: " + error.describe());
        }
    }
    const SharedPlayerKey key = keyOf(options);
    const std::string tag = accountTagOf(options);
    // The browser comes first because the link's endpoint lookup keeps a pointer to it.
    controlling->browser = std::make_unique<RemotePlayersBrowser>(QUuid::createUuid(), tag);
    RemotePlayersBrowser *browser = controlling->browser.get();
    controlling->link = std::make_unique<NetworkRemotePlayerLink>(
        key, tag, nullptr, [browser](const QUuid &id) { return browser->endpoint(id); });
    NetworkRemotePlayerLink *link = controlling->link.get();
    auto browsing = browser->updates(); // keeps browsing while the link needs endpoints

    // The link can only be told to connect once the browser has listed the device, since that is
    // where its endpoint comes from.
    if (!co_await find(browser, deviceID, timeout))
        fail("no player " + options.arguments[0] + " of this account found within " + std::to_string(timeout) + " s");
    try {
        co_await link->connectTo(deviceID, 1);
    } catch (const RemoteLinkError &) {
        fail("cannot reach " + options.arguments[0] + " (not reachable, or another key)");
    }
    if (options.command == "watch") {
        auto events = link->events();
        printLine(Json{{"event", "connected"}});
        // Started after connecting, so --for counts only the time spent watching: --for 5 ends
        // 5000 ms from here with status 0, however long the search took.
        if (const auto duration = options.value("for"))
            QTimer::singleShot(static_cast<int>(seconds(options, "for", 0) * 1000), [] { QCoreApplication::exit(0); });
        while (auto event = co_await events.next()) {
            // Only states and changes of reachability are printed; an event of another kind passes
            // without a line.
            if (const auto *state = std::get_if<RemoteLinkEvent::State>(&event->value))
                printLine(stateJson("state", state->_0.state));
            else if (const auto *change = std::get_if<RemoteLinkEvent::Reachability>(&event->value))
                printLine(Json{{"event", "reachability"}, {"reachable", change->_1 == RemoteReachability::reachable}});
        }
        co_return 0;
    }
    // status is a send with askForState filled in, so both commands share the code below and
    // differ only in the event name and the error text.
    PlayerCommand command{remoteProtocolVersion,
                          action.value_or(PlayerCommand::Action{PlayerCommand::Action::AskForState{}}), Date::now()};
    try {
        const PlayerState state = co_await link->send(std::move(command), deviceID);
        printLine(stateJson(options.command == "send" ? "reply" : "status", state));
    } catch (const RemoteLinkError &error) {
        // The two texts differ in what the user may conclude. After notDelivered a send can be
        // repeated without running twice; after any other error the command may already have taken
        // effect.
        fail(options.command == "send" && error.kind() == RemoteLinkError::Kind::notDelivered
                 ? "the player did not run the command (refused, or not reachable)"
                 : "no answer from the player (the command may have run)");
    }
    co_return 0;
}

// ---- list -----------------------------------------------------------------------------------------

QCoro::Task<int> list(Options options, Controlling *controlling)
{
    const std::string tag = accountTagOf(options);
    const double wait = seconds(options, "wait", 3);
    const QUuid ownID =
        options.value("device-id") ? uuidOption(*options.value("device-id"), "--device-id") : QUuid::createUuid();
    controlling->browser = std::make_unique<RemotePlayersBrowser>(ownID, tag);
    // Never read, but held through the wait because it keeps the browser browsing; the result
    // comes from currentUpdate().
    auto stream = controlling->browser->updates();
    co_await sleepFor(SteadyClock(), std::chrono::milliseconds(static_cast<int64_t>(wait * 1000)));
    const RemotePlayersUpdate update = controlling->browser->currentUpdate();
    if (update.accessDenied)
        fail("cannot browse: Avahi is not usable");
    for (const auto &player : update.players) {
        Json line{{"event", "player"},
                  {"name", player.name},
                  {"deviceID", player.deviceID.toString(QUuid::WithoutBraces).toUpper().toStdString()}};
        // A player can be listed without a known endpoint; its line then has no address and port,
        // so readers must treat both as optional.
        if (const auto endpoint = controlling->browser->endpoint(player.deviceID)) {
            line["address"] = endpoint->address.toString().toStdString();
            line["port"] = endpoint->port;
        }
        printLine(line);
    }
    co_return 0;
}

// Turns a command's result into the exit status: QCoreApplication::exit() makes exec() in main()
// return that number.
QCoro::Task<void> finish(QCoro::Task<int> task)
{
    const int status = co_await task;
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before the timers and the network objects, which depend on the application's
    // event loop.
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments());
    if (options.command == "keygen")
        return keygen(options);
    Serving serving;
    Controlling controlling;
    // Each call runs its coroutine up to the first real wait and then comes back here; exec()
    // below drives the rest. serve is not wrapped in finish(), so it goes on until the process is
    // ended or start-up fails.
    if (options.command == "serve")
        serve(options, &serving);
    else if (options.command == "list")
        finish(list(options, &controlling));
    else
        finish(control(options, &controlling));
    const int status = app.exec();
    // Emptied only after exec() has returned, because callbacks and coroutines use both through
    // plain pointers while the loop runs. The application object still exists here, as Qt objects
    // need when they are destroyed.
    controlling = {};
    serving = {};
    return status;
}
