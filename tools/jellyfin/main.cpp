// ostrel-jellyfin: a developer's command line over the Jellyfin client.
//
//   ostrel-jellyfin --server URL info
//   ostrel-jellyfin --server URL signin USER [--save FILE]     (password read from standard input)
//   ostrel-jellyfin --account FILE COMMAND [ARGS]
//     artists | albums [--sort name|artist|year|dateAdded] | album ID | artist ID | genres
//     folders [ID] | favourites | search TEXT | playlists | playlist ID
//     plan | fetch | lyrics | instant-mix | radio | report | mark-played   (PlaybackCommands.h)
//   ostrel-jellyfin --help
//
// Results go to standard output as the JSON form of the domain value, one value per line. A failure
// prints "ostrel-jellyfin: " and one sentence saying what failed with which address, file or id, the
// cause and what to do ("cannot reach http://127.0.0.1:9: connection refused; check ..."), and exits
// with 1; a usage error prints the problem and the hint to --help and exits with 2. Commands that use
// an account take the server from the account file: a --server that names another one is refused;
// info and signin use --server and say that an --account given with them is not read. The account
// file holds the access token: it is written with mode 0600 through a fresh temporary file; signin
// prints the account with the token redacted.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ServerErrorText.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/system/AtomicFile.h"
#include "tools/common/AccountFile.h"
#include "tools/common/ToolMessages.h"
#include "tools/jellyfin/NotingLoader.h"
#include "tools/jellyfin/PlaybackCommands.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

struct Options {
    std::optional<std::string> server;
    std::optional<std::string> accountFile;
    std::optional<std::string> saveFile;
    std::optional<std::string> sort;
    bool help = false;
    std::vector<std::string> words; // the command and its arguments
};

const std::vector<std::string> &libraryCommands()
{
    static const std::vector<std::string> commands{"artists", "albums", "album",     "artist",   "genres",
                                                   "folders", "search", "playlists", "playlist", "favourites"};
    return commands;
}

std::string usageText()
{
    return "usage: ostrel-jellyfin --server URL info\n"
           "       ostrel-jellyfin --server URL signin USER [--save FILE]   (password on standard input)\n"
           "       ostrel-jellyfin --account FILE artists | albums [--sort SORT] | album ID | artist ID |\n"
           "                       genres | folders [ID] | favourites | search TEXT | playlists | playlist ID\n" +
           std::string(tool::playbackUsage()) +
           "       ostrel-jellyfin --help\n"
           "options:\n"
           "  --server URL     the server's address (info, signin); other commands use the account's\n"
           "  --account FILE   an account saved by signin --save\n"
           "  --sort SORT      " +
           tool::rawValueNames<AlbumSort>() + " (default name)\n" + tool::playbackOptions();
}

constexpr const char *toolName = "ostrel-jellyfin";

[[noreturn]] void usage(const std::string &problem)
{
    tool::exitWithUsageError(toolName, problem);
}

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const std::string argument = arguments[i].toStdString();
        auto value = [&]() -> std::string {
            if (i + 1 >= arguments.size())
                usage(argument + " needs a value");
            return arguments[++i].toStdString();
        };
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--server")
            options.server = value();
        else if (argument == "--account")
            options.accountFile = value();
        else if (argument == "--save")
            options.saveFile = value();
        else if (argument == "--sort")
            options.sort = value();
        else
            options.words.push_back(argument);
    }
    if (options.help) {
        std::cout << usageText();
        std::exit(0);
    }
    if (options.words.empty())
        usage("no command");
    const std::string &command = options.words.front();
    const bool anonymous = command == "info" || command == "signin";
    const auto &library = libraryCommands();
    const bool known = anonymous || std::find(library.begin(), library.end(), command) != library.end() ||
                       tool::isPlaybackCommand(command);
    if (!known)
        usage("unknown command " + command);
    if (anonymous && !options.server)
        usage(command + " needs --server URL");
    if (anonymous && options.accountFile)
        std::cerr << toolName << ": " << command << " uses --server " << *options.server << "; the account file "
                  << *options.accountFile << " is not read\n";
    if (!anonymous && !options.accountFile)
        usage(command + " needs --account FILE");
    return options;
}

// The password: one line of standard input, not echoed when it is a terminal.
std::string readPassword()
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    return password;
}

Account readAccount(const std::string &path)
{
    std::string why;
    std::optional<Account> account = tool::readAccount(path, &why);
    if (!account)
        tool::exitWithFailure(toolName, why);
    return *account;
}

// The server address given with --server, when it is an http or https URL; else the tool ends saying so.
QUrl serverAddress(const std::string &text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty())
        tool::exitWithFailure(toolName, "cannot reach " + text +
                                            ": the address is not a valid http(s) URL; give one like "
                                            "http://192.168.1.10:8096");
    return url;
}

// The same server: equal once a trailing "/" is dropped.
bool sameServer(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::StripTrailingSlash) == b.adjusted(QUrl::StripTrailingSlash);
}

// What the failing command was about, for the sentence that says what failed.
struct Subject {
    std::string command;
    std::optional<std::string> item;        // the id the command names
    std::optional<std::string> user;        // signin's user name
    std::optional<std::string> accountFile; // the account the command used
};

// What failed, in one sentence: the address, the file or id involved, the cause, and what to do.
std::string describeFailure(const ServerError &error, const QUrl &server, const Subject &subject,
                            const tool::NotingLoader &loader)
{
    const std::optional<tool::NotingLoader::Failure> &transport = loader.lastFailure();
    const std::optional<tool::NotingLoader::Status> &status = loader.lastStatus();
    const std::string address =
        transport
            ? transport->address
            : server.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toStdString();
    const std::string statusText = status ? " (status " + std::to_string(status->code) + ")" : "";
    const std::string signinAgain = subject.accountFile ? "sign in again with 'ostrel-jellyfin --server " + address +
                                                              " signin USER --save " + *subject.accountFile + "'"
                                                        : "sign in again";
    switch (error.kind()) {
    case ServerError::Kind::unreachable:
        if (transport)
            return "cannot reach " + address + ": " + transport->cause +
                   "; check the address and the network, and that the server is running";
        if (status)
            return address + " answered with a server error" + statusText +
                   "; try again later, or look at the server's log";
        return "cannot reach " + address + ": " + std::string(serverErrorText(error.kind()));
    case ServerError::Kind::unauthorized:
    case ServerError::Kind::refused:
        if (subject.command == "signin")
            return address + " did not accept the user name " + subject.user.value_or("") + " with that password" +
                   statusText + "; check both and sign in again";
        return address + " did not accept the access token saved in " +
               subject.accountFile.value_or("the account file") + statusText +
               " (it was signed out, or the server forgot this device); " + signinAgain;
    case ServerError::Kind::notFound:
        if (subject.item)
            return address + " has no item with the id " + *subject.item + statusText +
                   "; check the id (the list commands print each item's id)";
        return address + " has no such page" + statusText +
               "; check that the address is the Jellyfin server's, with its base path if it has one";
    case ServerError::Kind::tooOld:
        return address + " runs a Jellyfin older than 10.9, which is not supported; update the server";
    case ServerError::Kind::other:
        break;
    }
    const std::string about = subject.item ? " for the item " + *subject.item : std::string();
    const std::string cause = transport ? ": " + transport->cause : status ? statusText : "";
    return address + " gave an answer" + about + " that cannot be used" + cause;
}

// The answer of a list command, one JSON line per value. The answer is awaited into a local first:
// GCC 12 frees a co_await result twice when it is the argument of the call that uses it.
template <typename T>
QCoro::Task<void> printLines(QCoro::Task<std::vector<T>> answer)
{
    const std::vector<T> values = co_await std::move(answer);
    for (const T &value : values)
        std::cout << encodeJson(value) << "\n";
}

template <typename T>
QCoro::Task<void> printLines(QCoro::Task<std::shared_ptr<const std::vector<T>>> answer)
{
    const std::shared_ptr<const std::vector<T>> values = co_await std::move(answer);
    for (const T &value : *values)
        std::cout << encodeJson(value) << "\n";
}

// The answer of a single-value command as one JSON line, awaited into a local first (as above).
template <typename T>
QCoro::Task<void> printJson(QCoro::Task<T> answer)
{
    const T value = co_await std::move(answer);
    std::cout << encodeJson(value) << "\n";
}

// Runs the command's work; waits on a local event loop and keeps its exception.
QCoro::Task<void> perform(std::function<QCoro::Task<void>()> work, std::exception_ptr *failure)
{
    try {
        co_await work();
    } catch (...) {
        *failure = std::current_exception();
    }
}

AlbumSort sortNamed(const std::optional<std::string> &name)
{
    if (!name)
        return AlbumSort::name;
    if (auto sort = fromRawValue<AlbumSort>(*name))
        return *sort;
    usage("unknown sort " + *name + " (" + tool::rawValueNames<AlbumSort>() + ")");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments());
    const std::string command = options.words.front();
    const std::vector<std::string> args(options.words.begin() + 1, options.words.end());
    auto argument = [&](size_t index, const char *what) -> std::string {
        if (index >= args.size())
            usage(command + " needs " + what);
        return args[index];
    };

    const std::string deviceName = QSysInfo::machineHostName().toStdString();
    const std::string deviceID = "ostrel-jellyfin-" + QSysInfo::machineUniqueId().toHex().toStdString();
    auto loader = std::make_shared<tool::NotingLoader>();
    const JellyfinLoaders loaders{loader, loader, loader, loader};
    std::unique_ptr<JellyfinServer> server;
    if (command == "info" || command == "signin") {
        const QUrl serverURL = serverAddress(*options.server);
        server = std::make_unique<JellyfinServer>(JellyfinServerOptions{.serverURL = serverURL,
                                                                        .deviceID = deviceID,
                                                                        .deviceName = deviceName,
                                                                        .appVersion = OSTREL_VERSION,
                                                                        .loaders = loaders});
    } else {
        const Account account = readAccount(*options.accountFile);
        if (options.server && !sameServer(QUrl(QString::fromStdString(*options.server)), account.serverURL))
            usage("--server " + *options.server + " is not the server of " + *options.accountFile + " (" +
                  account.serverURL.toDisplayString().toStdString() + "); commands use the account's server");
        JellyfinServerOptions signedIn = JellyfinServerOptions::forAccount(account);
        signedIn.deviceID = deviceID;
        signedIn.deviceName = deviceName;
        signedIn.appVersion = OSTREL_VERSION;
        signedIn.loaders = loaders;
        server = std::make_unique<JellyfinServer>(std::move(signedIn));
    }
    JellyfinServer &s = *server;
    auto item = [](const std::string &raw) { return ItemID::jellyfin(raw); };

    std::function<QCoro::Task<void>()> work;
    if (command == "info") {
        work = [&]() -> QCoro::Task<void> {
            const ServerInfo info = co_await s.serverInfo();
            nlohmann::json out{{"version", info.version.description()}};
            if (info.name)
                out["name"] = *info.name;
            std::cout << out.dump() << "\n";
        };
    } else if (command == "signin") {
        const std::string user = argument(0, "a user name");
        work = [&, user]() -> QCoro::Task<void> {
            const Account account = co_await s.signIn(user, readPassword());
            if (options.saveFile) {
                const std::string text = encodeJson(account) + "\n";
                try {
                    writeFileAtomically(QString::fromStdString(*options.saveFile),
                                        QByteArrayView(text.data(), qsizetype(text.size())), 0600);
                } catch (const FileWriteError &error) {
                    tool::exitWithFailure(toolName, error.what());
                }
            }
            // The token goes only to the private file, never to the terminal or a pipe.
            Account shown = account;
            shown.token = "<redacted>";
            std::cout << encodeJson(shown) << "\n";
        };
    } else if (command == "artists") {
        work = [&]() -> QCoro::Task<void> { return printLines(s.albumArtists()); };
    } else if (command == "albums") {
        const AlbumSort sort = sortNamed(options.sort);
        work = [&, sort]() -> QCoro::Task<void> { return printLines(s.albums(sort, std::nullopt)); };
    } else if (command == "album") {
        const ItemID id = item(argument(0, "an album id"));
        work = [&, id]() -> QCoro::Task<void> { return printJson(s.albumDetail(id)); };
    } else if (command == "artist") {
        const ItemID id = item(argument(0, "an artist id"));
        work = [&, id]() -> QCoro::Task<void> { return printJson(s.artistDetail(id)); };
    } else if (command == "genres") {
        work = [&]() -> QCoro::Task<void> { return printLines(s.genres()); };
    } else if (command == "folders") {
        const std::optional<ItemID> folder = args.empty() ? std::nullopt : std::optional(item(args[0]));
        work = [&, folder]() -> QCoro::Task<void> { return printJson(s.folderContents(folder)); };
    } else if (command == "favourites") {
        work = [&]() -> QCoro::Task<void> { return printJson(s.favouriteItems()); };
    } else if (command == "search") {
        const std::string text = argument(0, "a search text");
        work = [&, text]() -> QCoro::Task<void> { return printJson(s.search(text, 12)); };
    } else if (command == "playlists") {
        work = [&]() -> QCoro::Task<void> { return printLines(s.playlists()); };
    } else if (command == "playlist") {
        const ItemID id = item(argument(0, "a playlist id"));
        work = [&, id]() -> QCoro::Task<void> { return printLines(s.playlistEntries(id)); };
    } else if (auto playback = tool::playbackCommand(s, command, args, usage)) {
        work = std::move(*playback);
    } else {
        usage("unknown command " + command);
    }

    std::exception_ptr failure;
    QCoro::waitFor(perform(work, &failure));
    if (!failure)
        return 0;
    try {
        std::rethrow_exception(failure);
    } catch (const ServerError &error) {
        Subject subject{command, std::nullopt, std::nullopt, options.accountFile};
        if (command == "signin")
            subject.user = args.empty() ? std::nullopt : std::optional(args.front());
        else if (command == "report")
            subject.item = args.size() > 1 ? std::optional(args[1]) : std::nullopt;
        else if (!args.empty() && command != "search" && command != "radio")
            subject.item = args.front();
        return tool::failure(toolName, describeFailure(error, s.serverURL(), subject, *loader));
    } catch (const std::exception &error) {
        return tool::failure(toolName, "the " + command + " command failed: " + error.what());
    }
}
