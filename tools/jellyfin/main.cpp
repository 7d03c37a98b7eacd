// ostrel-jellyfin: a developer's command line over the Jellyfin client.
//
//   ostrel-jellyfin --server URL info
//   ostrel-jellyfin --server URL signin USER [--save FILE]     (password read from standard input)
//   ostrel-jellyfin --server URL --account FILE COMMAND [ARGS]
//     artists | albums [--sort name|artist|year|dateAdded] | album ID | artist ID | genres
//     folders [ID] | favourites | search TEXT | playlists | playlist ID
//     plan | fetch | lyrics | instant-mix | radio | report | mark-played   (PlaybackCommands.h)
//
// Results go to standard output as the JSON form of the domain value, one value per line. A failure
// prints the ServerError case ("unreachable", "unauthorized", ...) on standard error and exits with 1;
// a usage error exits with 2. The account file holds the access token: it is written with mode 0600;
// signin prints the account with the token redacted.
#include "OstrelCore/json/Json.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "tools/jellyfin/PlaybackCommands.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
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
    std::string server;
    std::optional<std::string> accountFile;
    std::optional<std::string> saveFile;
    std::optional<std::string> sort;
    std::vector<std::string> words; // the command and its arguments
};

[[noreturn]] void usage(const std::string &problem)
{
    std::cerr << "ostrel-jellyfin: " << problem << "\n"
              << "usage: ostrel-jellyfin --server URL info\n"
              << "       ostrel-jellyfin --server URL signin USER [--save FILE]\n"
              << "       ostrel-jellyfin --server URL --account FILE artists | albums [--sort NAME] | album ID |\n"
              << "                       artist ID | genres | folders [ID] | favourites | search TEXT |\n"
              << "                       playlists | playlist ID\n"
              << tool::playbackUsage();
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
        if (argument == "--server")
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
    if (options.server.empty())
        usage("--server URL is required");
    if (options.words.empty())
        usage("no command");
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

// Writes text to path readable by the owner only (a new file beside it, then renamed over it).
bool writePrivateFile(const std::string &path, const std::string &text)
{
    const std::string temporary = path + ".partial";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0600) == 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        written = n > 0;
        done += written ? size_t(n) : 0;
    }
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

Account readAccount(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        usage("cannot read " + path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return decodeJson<Account>(text);
    } catch (const std::exception &error) {
        usage(path + " is not an account: " + error.what());
    }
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
    usage("unknown sort " + *name);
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
    const QUrl serverURL(QString::fromStdString(options.server));
    std::unique_ptr<JellyfinServer> server;
    if (command == "info" || command == "signin") {
        server = std::make_unique<JellyfinServer>(JellyfinServerOptions{
            .serverURL = serverURL, .deviceID = deviceID, .deviceName = deviceName, .appVersion = OSTREL_VERSION});
    } else {
        if (!options.accountFile)
            usage(command + " needs --account FILE");
        JellyfinServerOptions signedIn = JellyfinServerOptions::forAccount(readAccount(*options.accountFile));
        signedIn.deviceID = deviceID;
        signedIn.deviceName = deviceName;
        signedIn.appVersion = OSTREL_VERSION;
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
            if (options.saveFile && !writePrivateFile(*options.saveFile, encodeJson(account) + "\n")) {
                std::cerr << "ostrel-jellyfin: cannot write " << *options.saveFile << "\n";
                std::exit(1);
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
        std::cerr << error.name() << "\n";
    } catch (const std::exception &error) {
        std::cerr << "other: " << error.what() << "\n";
    }
    return 1;
}
