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
// prints "ostrel-jellyfin: " and what failed in words, with the address or file and the cause, ending
// with the ServerError case in parentheses ("... connection refused (unreachable)"), and exits with 1;
// a usage error exits with 2. Commands that use an account take the server from the account file: a
// --server that names another one is refused; info and signin use --server and say that an --account
// given with them is not read. The account file holds the access token: it is written
// with mode 0600 through a fresh temporary file; signin prints the account with the token redacted.
#include "OstrelCore/json/Json.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/system/AtomicFile.h"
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

[[noreturn]] void usage(const std::string &problem)
{
    std::cerr << "ostrel-jellyfin: " << problem << "\n" << usageText();
    std::exit(2);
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
        std::cerr << "ostrel-jellyfin: " << command << " uses --server " << *options.server << "; the account file "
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
    std::ifstream in(path);
    if (!in) {
        std::cerr << "ostrel-jellyfin: cannot read " << path << ": " << std::strerror(errno) << "\n";
        std::exit(2);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return decodeJson<Account>(text);
    } catch (const std::exception &error) {
        std::cerr << "ostrel-jellyfin: " << path << " is not an account: " << error.what() << "\n";
        std::exit(2);
    }
}

// The same server: equal once a trailing "/" is dropped.
bool sameServer(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::StripTrailingSlash) == b.adjusted(QUrl::StripTrailingSlash);
}

// What failed, in words: the address, the cause, and the ServerError case for scripts.
std::string describeFailure(const ServerError &error, const QUrl &server,
                            const std::optional<tool::NotingLoader::Failure> &transport)
{
    const std::string address =
        transport
            ? transport->address
            : server.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toStdString();
    const std::string cause = transport ? ": " + transport->cause : "";
    const std::string kind = " (" + std::string(error.name()) + ")";
    switch (error.kind()) {
    case ServerError::Kind::unreachable:
        if (transport)
            return "cannot reach " + address + cause + kind;
        return address + " failed to answer (a server error, status 500 or above)" + kind;
    case ServerError::Kind::unauthorized:
        return address + " did not accept the account's token: sign in again" + kind;
    case ServerError::Kind::notFound:
        return address + " has no such item" + kind;
    case ServerError::Kind::tooOld:
        return address + " runs a Jellyfin older than 10.9" + kind;
    case ServerError::Kind::refused:
        return address + " refused the sign-in: wrong user name or password" + kind;
    case ServerError::Kind::other:
        break;
    }
    return address + " gave an answer that cannot be used" + cause + kind;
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
        const QUrl serverURL(QString::fromStdString(*options.server));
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
                    std::cerr << "ostrel-jellyfin: " << error.what() << "\n";
                    std::exit(1);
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
        std::cerr << "ostrel-jellyfin: " << describeFailure(error, s.serverURL(), loader->lastFailure()) << "\n";
    } catch (const std::exception &error) {
        std::cerr << "ostrel-jellyfin: " << error.what() << "\n";
    }
    return 1;
}
