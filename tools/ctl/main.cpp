// ostrel-ctl [--timeout SECONDS] COMMAND [ARGUMENTS]
//
// Sends one command to the running Ostrel over the D-Bus session bus (dev.tolvane.ostrel,
// /dev/tolvane/ostrel, dev.tolvane.ostrel.Commands1) and prints its answer as one JSON value on
// standard output. Failures are said in words on standard error, with an exit status per kind
// (printUsage lists them). Every call gives up after the time limit.
#include "Ostrel/commands/CommandsBus.h"
#include "tools/common/ToolMessages.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using ostrel::IntentFailure;
namespace Bus = ostrel::CommandsBus;

// These values are what the calling shell sees, and printUsage spells them out in its text. failed
// and usage have the same numbers as failureStatus and usageStatus, so results from the shared
// message functions can be returned beside them.
enum Exit {
    done = 0,
    failed = 1,
    usage = 2,
    notRunning = 3,
    signedOut = 4,
    nothingToPlay = 5,
    unreachable = 6,
    timedOut = 7,
};

// Both limits are also written by hand in the usage text, so change them together. Even the
// maximum, 600 s, is 600000 ms and fits the int that the bus call takes.
constexpr int defaultTimeoutSeconds = 30;
constexpr int maxTimeoutSeconds = 600;

void printUsage(std::ostream &out)
{
    out << "usage: ostrel-ctl [--timeout SECONDS] COMMAND [ARGUMENTS]\n"
           "       ostrel-ctl --help\n"
           "Sends one command to the running Ostrel over the session bus and prints the answer as JSON.\n"
           "\n"
           "Commands:\n"
           "  play                        resume, or start the track that played last\n"
           "  resume                      the same\n"
           "  pause\n"
           "  set-playing true|false      resume or pause\n"
           "  next\n"
           "  previous\n"
           "  play-item ITEM [--shuffle]  play a playlist, album or artist, in order or shuffled\n"
           "  shuffle-item ITEM           the same, shuffled\n"
           "  start-radio ITEM            a radio seeded by the item\n"
           "  start-station STATION       STATION: library, deepCuts or favourites\n"
           "  favourite                   mark the playing track as a favourite\n"
           "  resolve ITEM...             the items that can still be found\n"
           "  search TEXT                 playlists, albums and artists matching TEXT\n"
           "  suggest                     the account's playlists (at most 10)\n"
           "  activate                    bring the window forward\n"
           "  shortcuts                   the ready-made shortcuts\n"
           "ITEM is an item's \"id\" as search and suggest print it (a JSON text; quote it).\n"
           "\n"
           "Options:\n"
           "  --timeout SECONDS           give up waiting for the answer after this long, 1 to 600\n"
           "                              (default 30); a command waits up to about 10 s while Ostrel\n"
           "                              is still starting or signing in\n"
           "\n"
           "Output: {\"ok\":true} for a command without answer; {\"title\":…,\"message\":…} for\n"
           "favourite; an array of {\"id\",\"kind\",\"name\",\"subtitle\"} for resolve, search and suggest;\n"
           "the shortcuts as an array.\n"
           "\n"
           "Exit status: 0 done, 1 failed, 2 bad usage, 3 Ostrel is not running (or no session bus),\n"
           "4 signed out, 5 nothing to play, 6 the server cannot be reached, 7 no answer in time.\n";
}

// One bus call in the making: the method's name, its arguments in the order they are sent, and the
// shape of answer that main must expect. With none the returned values are ignored, favourite
// needs exactly two values, and json needs one string holding JSON text.
struct Call {
    QString method;
    QVariantList arguments;
    enum class Answer { none, favourite, json } answer = Answer::none;
};

// The call a command line asks for; none (after saying why) for bad usage.
std::optional<Call> parse(const std::vector<std::string> &words)
{
    // The status from usageError is dropped here, because an empty result already makes main
    // return usage, the same number.
    const auto bad = [](const std::string &why) -> std::optional<Call> {
        ostrel::tool::usageError("ostrel-ctl", why);
        return std::nullopt;
    };
    if (words.empty())
        return bad("no command given");
    const std::string &command = words[0];
    // given leaves out the command itself, while text() indexes words directly, so text(1) is the
    // first argument.
    const size_t given = words.size() - 1;
    const auto text = [&](size_t i) { return QString::fromStdString(words[i]); };
    const std::map<std::string, QString> plain = {{"play", "Play"}, {"resume", "Resume"},     {"pause", "Pause"},
                                                  {"next", "Next"}, {"previous", "Previous"}, {"activate", "Activate"}};
    if (const auto found = plain.find(command); found != plain.end()) {
        if (given != 0)
            return bad(command + " takes no arguments");
        return Call{found->second, {}, Call::Answer::none};
    }
    if (command == "set-playing") {
        // The count is tested first, so words[1] is read only when it exists.
        if (given != 1 || (words[1] != "true" && words[1] != "false"))
            return bad("set-playing takes true or false");
        return Call{"SetPlaying", {words[1] == "true"}, Call::Answer::none};
    }
    if (command == "play-item") {
        // The flag counts only in last place: "play-item X --shuffle" gives true, while "play-item
        // --shuffle X" has X in words[2] and is refused. The flag's value is sent in both accepted
        // forms, so the method gets two arguments either way.
        const bool shuffled = given == 2 && words[2] == "--shuffle";
        if (given != 1 && !shuffled)
            return bad("play-item takes ITEM and, optionally, --shuffle");
        return Call{"PlayItem", {text(1), shuffled}, Call::Answer::none};
    }
    if (command == "shuffle-item" || command == "start-radio") {
        if (given != 1)
            return bad(command + " takes one ITEM");
        return Call{command == "shuffle-item" ? "ShuffleItem" : "StartItemRadio", {text(1)}, Call::Answer::none};
    }
    if (command == "start-station") {
        // The station's name goes to the bus exactly as typed, so these spellings must match what
        // the service accepts.
        if (given != 1 || (words[1] != "library" && words[1] != "deepCuts" && words[1] != "favourites"))
            return bad("start-station takes library, deepCuts or favourites");
        return Call{"StartStation", {text(1)}, Call::Answer::none};
    }
    if (command == "favourite") {
        if (given != 0)
            return bad("favourite takes no arguments");
        return Call{"FavouriteCurrent", {}, Call::Answer::favourite};
    }
    if (command == "resolve") {
        if (given == 0)
            return bad("resolve takes one or more ITEMs");
        QStringList items;
        for (size_t i = 1; i < words.size(); ++i)
            items.push_back(text(i));
        // The list is wrapped as a single argument, so the method receives one array of strings
        // however many ITEMs were given, not one argument for each.
        return Call{"ResolveItems", {QVariant::fromValue(items)}, Call::Answer::json};
    }
    if (command == "search") {
        if (given != 1)
            return bad("search takes one TEXT (quote it)");
        return Call{"SearchItems", {text(1)}, Call::Answer::json};
    }
    if (command == "suggest" || command == "shortcuts") {
        if (given != 0)
            return bad(command + " takes no arguments");
        return Call{command == "suggest" ? "SuggestedItems" : "Shortcuts", {}, Call::Answer::json};
    }
    return bad("unknown command: " + command);
}

// The exit status of an error answer, and the words for it.
int reportError(const std::string &command, const QDBusError &error)
{
    const QString name = error.name();
    const std::string message = error.message().toStdString();
    // The service's own failures are recognised by error name before the switch below. QDBusError
    // has no type of its own for such names, so without this table a signed-out answer would fall
    // through to the default and exit with 1 instead of 4.
    const std::vector<std::pair<IntentFailure::Kind, Exit>> failures = {
        {IntentFailure::Kind::signedOut, signedOut},
        {IntentFailure::Kind::nothingToPlay, nothingToPlay},
        {IntentFailure::Kind::unreachable, unreachable},
        {IntentFailure::Kind::failed, failed},
    };
    for (const auto &[kind, status] : failures) {
        if (name == Bus::errorName(kind)) {
            std::cerr << "ostrel-ctl: " << command << ": " << message << "\n";
            return status;
        }
    }
    // The bus can answer with this name when nobody owns the service and auto-start is off.
    // QDBusError has no type for it, so it is mapped to ServiceUnknown by hand; otherwise it would
    // be reported as a general failure.
    const bool nobodyThere = name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    switch (nobodyThere ? QDBusError::ServiceUnknown : error.type()) {
    case QDBusError::ServiceUnknown:
    // A service that is there but lacks the expected object or interface is reported the same way
    // as an absent one.
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
        std::cerr << "ostrel-ctl: Ostrel is not running (nothing answers as " << Bus::serviceName
                  << " on the session bus); start it, then run the command again\n";
        return notRunning;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        std::cerr << "ostrel-ctl: " << command << ": no answer in time (" << message << ")\n";
        return timedOut;
    case QDBusError::InvalidArgs:
        // Arguments that pass parse() can still be refused at the other end. That counts as bad
        // usage too, so the user gets the --help hint and status 2.
        return ostrel::tool::usageError("ostrel-ctl", command + ": " + message);
    default:
        break;
    }
    std::cerr << "ostrel-ctl: " << command << " failed: " << message << " (" << name.toStdString() << ")\n";
    return failed;
}

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before Qt's D-Bus classes are used.
    QCoreApplication app(argc, argv);
    std::vector<std::string> words(argv + 1, argv + argc);
    // Handled before anything touches the bus, so help works without a session. It is recognised
    // only as the first word.
    if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
        printUsage(std::cout);
        return done;
    }
    int timeoutSeconds = defaultTimeoutSeconds;
    // The option is looked for only in front of the command. In "pause --timeout 5" it would count
    // as two arguments to pause and be refused.
    if (!words.empty() && words[0] == "--timeout") {
        char *end = nullptr;
        // Without a second word end stays null, so the size test must come first in the condition
        // below, before *end is read.
        const long value = words.size() > 1 ? std::strtol(words[1].c_str(), &end, 10) : 0;
        // "30s" and "5.5" are refused because strtol stops before the end of the word. An empty
        // word gives 0 and falls below the range, and a number too large for long is clamped by
        // strtol and lands above it.
        if (words.size() < 2 || *end != '\0' || value < 1 || value > maxTimeoutSeconds) {
            ostrel::tool::usageError("ostrel-ctl", "--timeout takes a whole number of seconds from 1 to " +
                                                       std::to_string(maxTimeoutSeconds));
            return usage;
        }
        timeoutSeconds = int(value);
        // Dropping the option and its value makes words[0] the command again, which parse() and
        // the error messages below rely on.
        words.erase(words.begin(), words.begin() + 2);
    }
    // Parsing comes before connecting, so bad usage gives status 2 whether or not Ostrel is
    // running. A successful parse also means that words is not empty, which the later uses of
    // words[0] need.
    const std::optional<Call> call = parse(words);
    if (!call)
        return usage;

    QDBusConnection bus = QDBusConnection::sessionBus();
    // A missing session bus shares its status with a missing Ostrel; the message tells the two
    // apart.
    if (!bus.isConnected()) {
        std::cerr << "ostrel-ctl: cannot connect to the session bus: " << bus.lastError().message().toStdString()
                  << "\n";
        return notRunning;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(Bus::serviceName), QString::fromLatin1(Bus::objectPath),
                                       QString::fromLatin1(Bus::interfaceName), call->method);
    message.setArguments(call->arguments);
    // No auto-start: a command for an application that is not running fails at once.
    message.setAutoStartService(false);
    // Blocks until the answer or the time limit, which Qt takes in milliseconds: the default 30
    // becomes 30000. Running out of time comes back as an error message and ends in reportError.
    const QDBusMessage reply = bus.call(message, QDBus::Block, timeoutSeconds * 1000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reportError(words[0], QDBusError(reply));

    const QVariantList values = reply.arguments();
    switch (call->answer) {
    case Call::Answer::none:
        std::cout << R"({"ok":true})"
                  << "\n";
        return done;
    case Call::Answer::favourite:
        // The values are read as title, then message. With any other count the break leads to the
        // complaint at the end of main.
        if (values.size() == 2) {
            const nlohmann::json answer = {{"title", values[0].toString().toStdString()},
                                           {"message", values[1].toString().toStdString()}};
            // An indent of -1 keeps the answer on one line, and false leaves non-ASCII letters
            // unescaped. The replace handler puts a substitute character in place of invalid
            // UTF-8, where the default handler would throw.
            std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            return done;
        }
        break;
    case Call::Answer::json:
        if (values.size() == 1) {
            // The service's JSON is checked before it is passed on.
            const auto parsed = nlohmann::json::parse(values[0].toString().toStdString(), nullptr, false);
            // The false passed to parse turns exceptions off, so malformed text yields a discarded
            // value instead of ending the program.
            if (!parsed.is_discarded()) {
                // Writing the parsed value out again, not the received text, brings it to one line
                // whatever its layout was; object keys come out sorted.
                std::cout << parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
                return done;
            }
        }
        break;
    }
    // Reached when the reply is no error but has the wrong number of values or holds text that is
    // not JSON. Nothing has been written to standard output by then, so a script reading it gets
    // no partial answer.
    std::cerr << "ostrel-ctl: " << words[0] << ": the answer is not what Ostrel sends\n";
    return failed;
}
