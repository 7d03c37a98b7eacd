// ostrel-offline: the offline library from the command line.
//   ostrel-offline [--data DIR] list downloads|reports|history|snapshots
//   ostrel-offline [--data DIR] --account FILE [--server URL] [--limit L] download album|playlist|artist ID
//   ostrel-offline [--data DIR] --account FILE [--server URL] --album ALBUM download track ID
//   ostrel-offline [--data DIR] --account FILE [--server URL] remove ID
//   ostrel-offline [--data DIR] [--account FILE] status
// "download" keeps the collection offline through the real download store, queue and transfer service
// and waits until every track is on disk or has failed; a run that is killed resumes where it stopped
// when run again. On a terminal it draws a progress bar; otherwise it prints JSON lines.
#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerErrorText.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/RequestText.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlatform/system/AppPaths.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/index/OfflineIndexDump.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "tools/common/AccountFile.h"
#include "tools/common/ToolMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using namespace ostrel;

constexpr const char *usage =
    "usage: ostrel-offline [--data DIR] list KIND\n"
    "       ostrel-offline [--data DIR] --account FILE [--server URL] [--limit L] download KIND ID\n"
    "       ostrel-offline [--data DIR] --account FILE [--server URL] remove ID\n"
    "       ostrel-offline [--data DIR] [--account FILE] status\n"
    "\n"
    "The offline library in DIR (the folder holding Offline.store, Downloads and Transfers).\n"
    "\n"
    "  list KIND         prints the index's records as JSON lines (every account; tokens and other\n"
    "                    secrets redacted); KIND is one of: downloads, reports, history, snapshots.\n"
    "                    The index is only read.\n"
    "  download KIND ID  keeps the collection offline and waits until each of its tracks is on disk or\n"
    "                    has failed; KIND is one of: album, playlist, artist, track (a track needs\n"
    "                    --album ALBUM, the album it is on). Run again after an interruption, it resumes.\n"
    "  remove ID         stops keeping the collection with that item id; files no other collection\n"
    "                    wants are deleted\n"
    "  status            one JSON line per kept collection of the account (every account without\n"
    "                    --account) with its downloaded and total tracks and bytes; like list, it only\n"
    "                    reads (the index and the unfinished transfers stay as they are)\n"
    "\n"
    "  --data DIR        default: $XDG_DATA_HOME/ostrel\n"
    "  --account FILE    the signed-in account as JSON (ostrel-jellyfin signin --save FILE)\n"
    "  --server URL      the server's address (default: the account's)\n"
    "  --album ALBUM     the album of the track to download\n"
    "  --limit L         storage limit in gigabytes: 8, 16, 32, 64, 128 or none (default 8)\n"
    "  --help            this text\n"
    "\n"
    "Progress: a bar on a terminal, else JSON lines ({\"event\":\"saved\",...}). Exit status: 0 done,\n"
    "1 failed (a track could not be downloaded, the storage limit, a full disk, a server error), 2 bad\n"
    "usage.\n";

// What parse read from the command line. The optional fields stay empty when their option was not
// given, which parse checks for the commands that need them.
struct Options {
    QString data;
    std::optional<std::string> accountFile;
    std::optional<std::string> server;
    std::optional<std::string> album;
    // Has to agree with the default of 8 that the usage text promises.
    StorageLimit limit = StorageLimit::gb8;
    std::string command;
    // The words after the command, in order: for download the kind and then the id, for remove the
    // id, for list the kind.
    std::vector<std::string> arguments;
};

constexpr const char *toolName = "ostrel-offline";

// Being noreturn, it ends the program on the spot, so code after a failed check can count on the
// condition: parse and runList go on without an else branch or a dummy return.
[[noreturn]] void badUsage(const std::string &message)
{
    tool::exitWithUsageError(toolName, message);
}

// Its result is the exit status, so callers write "return fail(...)" and the objects of their
// scope are still destroyed, unlike with badUsage.
int fail(const std::string &message)
{
    return tool::failure(toolName, message);
}

// Works in two steps: the loop sorts the words into options, command and arguments, in whatever
// order they come, and the checks after it see the complete result. So --account may stand before
// or after the command.
Options parse(int argc, char **argv)
{
    Options options;
    // Set before the loop, so that --data replaces it.
    options.data = AppPaths::fromEnvironment().dataDir();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Moves the loop's own index on, so the value is not read again as an argument. The next
        // word is taken as it stands, even one that starts with "--": "--account --server" names a
        // file called "--server".
        const auto value = [&]() -> std::string {
            if (++i >= argc)
                badUsage(argument + " needs a value");
            return argv[i];
        };
        // Acts as soon as it is reached: a bad argument before it ends the run with a usage error
        // first, one after it is never looked at.
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (argument == "--data") {
            options.data = QString::fromStdString(value());
        } else if (argument == "--account") {
            options.accountFile = value();
        } else if (argument == "--server") {
            options.server = value();
        } else if (argument == "--album") {
            options.album = value();
        } else if (argument == "--limit") {
            const std::string text = value();
            const auto limit = fromRawValue<StorageLimit>(text);
            if (!limit)
                badUsage("--limit is one of 8, 16, 32, 64, 128, none; not \"" + text + "\"");
            options.limit = *limit;
        } else if (options.command.empty() && !argument.starts_with("--")) {
            // The first word without "--" becomes the command and later ones its arguments. A word
            // with a single dash, such as "-x", counts as a plain word here.
            options.command = argument;
        } else if (!options.command.empty() && !argument.starts_with("--")) {
            options.arguments.push_back(argument);
        } else {
            badUsage("unknown argument \"" + argument + "\"");
        }
    }
    // Demands the exact number, which is what lets the later code index options.arguments without
    // checking its size.
    const auto arity = [&](std::size_t count) {
        if (options.arguments.size() != count)
            badUsage(options.command + " takes " + std::to_string(count) + " argument(s)");
    };
    if (options.command == "list" || options.command == "remove")
        arity(1);
    else if (options.command == "download")
        arity(2);
    else if (options.command == "status")
        arity(0);
    else if (options.command.empty())
        badUsage("nothing to do");
    else
        badUsage("unknown command \"" + options.command + "\"");
    // The main function dereferences the account for these two commands without another test; this
    // check is what makes that valid.
    if ((options.command == "download" || options.command == "remove") && !options.accountFile)
        badUsage(options.command + " needs --account FILE");
    // runDownload relies on both checks below: its last branch takes whatever is not album, artist
    // or playlist for a track, and dereferences options.album there.
    if (options.command == "download") {
        const std::string &kind = options.arguments[0];
        if (kind != "album" && kind != "playlist" && kind != "artist" && kind != "track")
            badUsage("download KIND is one of album, playlist, artist, track; not \"" + kind + "\"");
        if (kind == "track" && !options.album)
            badUsage("download track needs --album ALBUM (the album the track is on)");
    }
    return options;
}

int runList(const Options &options)
{
    // The kind is checked here and not in parse, since OfflineIndexDump holds the list of names.
    // An unknown one is bad usage, while an index that cannot be read is a failure.
    const auto kind = OfflineIndexDump::kindNamed(options.arguments[0]);
    if (!kind)
        badUsage("unknown kind \"" + options.arguments[0] + "\"; one of " + OfflineIndexDump::kindNames);
    try {
        const OfflineIndexDump dump(options.data);
        for (const auto &record : dump.records(*kind))
            std::printf("%s\n", record.dump().c_str());
    } catch (const std::exception &error) {
        return fail("cannot read " + options.data.toStdString() + ": " + error.what());
    }
    return 0;
}

int runStatus(const Options &options, const std::optional<Account> &account)
{
    // Asked first, so that a wrong --data folder gets a plain answer.
    if (!QFileInfo::exists(QDir(options.data).filePath(OfflineIndex::storeFileName)))
        return fail("cannot read " + options.data.toStdString() + ": there is no offline index");
    // With an account given, only its key is used. Otherwise the keys come from the download
    // records, each once and in the order first met: records of accounts A, B, A give A, B.
    std::vector<std::string> accounts;
    if (account) {
        accounts.push_back(account->key());
    } else {
        const OfflineIndexDump dump(options.data);
        std::set<std::string> seen;
        for (const auto &record : dump.records(OfflineIndexDump::Kind::downloads))
            if (record.contains("accountKey") && seen.insert(record["accountKey"].get<std::string>()).second)
                accounts.push_back(record["accountKey"].get<std::string>());
    }
    // Only read: a status taken after a crash leaves the index and the unfinished transfers as they were.
    std::unique_ptr<OfflineIndex> opened;
    // The pointer is declared outside the block, so the index stays open for the loop below, while
    // only a failure to open it is caught here.
    try {
        opened = OfflineIndex::openReadOnly(options.data);
    } catch (const std::exception &error) {
        return fail("cannot read " + options.data.toStdString() + ": " + error.what());
    }
    OfflineIndex &index = *opened;
    for (const auto &key : accounts) {
        const auto downloads = index.downloads(key);
        // Two views of the same downloads: held answers whether a track is on disk, for countHeld,
        // and bytes how large its file is.
        HeldSet held;
        std::map<ItemID, int64_t> bytes;
        for (const auto &download : downloads) {
            held.insert(download.track.id());
            bytes[download.track.id()] = download.bytes;
        }
        for (const auto &collection : index.collections(key)) {
            const HeldCount count = countHeld(collection.tracks, held);
            int64_t total = 0;
            // A playlist may list a track twice, but its file is there once: a 5 MB track listed
            // twice adds 5 MB, not 10. Tracks that are not on disk add nothing.
            std::set<ItemID> counted;
            for (const auto &track : collection.tracks)
                if (counted.insert(track.id()).second && bytes.contains(track.id()))
                    total += bytes[track.id()];
            // Two collections that share a track each count its bytes, so these lines can add up
            // to more than the account's summary below. A collection whose two counts are both 0
            // shows as "downloaded".
            const Json line{{"collection", collection.id()},
                            {"title", collection.ref.title()},
                            {"downloaded", count.held},
                            {"total", count.total},
                            {"bytes", total},
                            {"state", count.held == count.total ? "downloaded" : "incomplete"}};
            std::printf("%s\n", line.dump().c_str());
        }
        const Json summary{{"account", key}, {"files", int64_t(downloads.size())}, {"bytes", index.usedBytes(key)}};
        std::printf("%s\n", summary.dump().c_str());
    }
    // Counted by the JSON files in the folder, over all accounts, even when one account was asked
    // for. If the folder does not exist, the list is empty and the count is 0.
    const QDir transfers(QDir(options.data).filePath(BackgroundDownloader::transfersFolderName));
    const Json journal{{"unfinishedTransfers", int64_t(transfers.entryList({"*.json"}, QDir::Files).size())}};
    std::printf("%s\n", journal.dump().c_str());
    return 0;
}

// A "failed" progress event in words, for the terminal.
std::string failureWords(const Json &line)
{
    // The event carries only the error's short name, so the kind is found again by comparing that
    // name with the name of each kind. "diskFull" is handled first, as its sentence needs the
    // folder from the event; a name that matches no kind is returned unchanged.
    const std::string error = line.value("error", "");
    if (error == "diskFull")
        return "the disk holding " + line.value("folder", "the downloads") + " is full";
    for (const ServerError::Kind kind : ServerError::allKinds)
        if (ServerError::name(kind) == error)
            return std::string(serverErrorText(kind));
    return error;
}

// Prints the store's progress: a bar on a terminal, else JSON lines.
class Progress {
public:
    // Main decides the mode once, from standard output, and it holds for the whole run.
    explicit Progress(bool terminal) : m_terminal(terminal) {}

    void event(const Json &line)
    {
        // On a terminal the bar already shows the saved files, so only failures are printed, with
        // "\r" first to write over the bar's line.
        if (m_terminal) {
            if (line.value("event", "") == "failed")
                std::fprintf(stderr, "\rfailed: %s\n", tool::printable(failureWords(line)).c_str());
            return;
        }
        std::printf("%s\n", line.dump().c_str());
        // Standard output is fully buffered when it goes to a pipe or a file; without the flush, a
        // program reading the events would get them late and in lumps.
        std::fflush(stdout);
    }

    void bar(int64_t done, int64_t total, int64_t bytes, int64_t active)
    {
        if (!m_terminal)
            return;
        constexpr int width = 30;
        // Multiplied before dividing, as 3 / 12 alone would be 0: 3 of 12 tracks give 3 * 30 / 12
        // = 7 marks and 23 spaces. A total of 0 draws a full bar instead of dividing by zero. The
        // caller must keep done at or below total, or the count of spaces turns negative.
        const int filled = total > 0 ? int(done * width / total) : width;
        std::fprintf(stderr, "\r[%s%s] %lld/%lld tracks, %.1f MB, %lld running ", std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(), (long long)done, (long long)total, double(bytes) / 1e6,
                     (long long)active);
    }

    // The bar is drawn without a newline, so this has to follow the last one, or the next message
    // would land on the same line.
    void end()
    {
        if (m_terminal)
            std::fputs("\n", stderr);
    }

private:
    bool m_terminal;
};

// Settles which collection is meant, then has the store keep it. Failures go out through status
// and why, which are left alone on success. Those two, the store and the options are held by
// pointer or reference and must live until the task ends; main ensures that by waiting for it.
// Landing the files is not awaited here: main's event loop does that.
QCoro::Task<void> runDownload(DownloadStore &store, const Options &options, std::shared_ptr<MusicServer> server,
                              std::string address, int *status, std::string *why)
{
    const std::string &kind = options.arguments[0];
    const ItemID id = ItemID::jellyfin(options.arguments[1]);
    std::optional<CollectionRef> ref;
    try {
        // An album or artist reference is made from the id alone, without asking the server, so a
        // wrong id is not noticed at this step. Playlists and tracks are looked up in the server's
        // lists, and a wrong id leaves ref empty.
        if (kind == "album") {
            Album album;
            album.id = id;
            ref = CollectionRef::album(album);
        } else if (kind == "artist") {
            Artist artist;
            artist.id = id;
            ref = CollectionRef::artist(artist);
        } else if (kind == "playlist") {
            // The call wants a token, but nothing here cancels it.
            const CancelToken never;
            const std::vector<Playlist> playlists = co_await server->playlists(never);
            for (const auto &playlist : playlists)
                if (playlist.id == id)
                    ref = CollectionRef::playlist(playlist);
        } else {
            // The track is searched for among those of the given album, which is why the command
            // needs --album: the right track id with the wrong album finds nothing.
            const ItemID album = ItemID::jellyfin(*options.album);
            const CancelToken never;
            const std::vector<Track> tracks = co_await server->albumTracks(album, never);
            for (const auto &track : tracks)
                if (track.id() == id)
                    ref = CollectionRef::track(track);
        }
    } catch (const ServerError &error) {
        *status = 1;
        *why = "cannot look up the " + kind + " " + options.arguments[1] + " on " + address + ": " +
               std::string(serverErrorText(error.kind()));
        co_return;
    }
    // Reached when the server answered but its list did not hold the id, as opposed to the failed
    // request above.
    if (!ref) {
        *status = 1;
        *why = address + " has no " + kind + " " + options.arguments[1] +
               (kind == "track" ? " on the album " + *options.album : std::string()) + "; check the id";
        co_return;
    }
    // A collection kept by an earlier run is not added a second time; the store only plans again,
    // which is how a run that was killed takes up its work.
    const bool kept = store.downloadState(*ref).kind != DownloadState::Kind::notDownloaded;
    if (kept)
        co_await store.plan();
    else
        co_await store.download(*ref);
    // Both conditions count: the error ends the command only if the collection was not kept at
    // all. If it was kept despite a failure, main goes on to wait and reports the tracks left
    // over.
    if (store.downloadState(*ref).kind == DownloadState::Kind::notDownloaded && store.failure()) {
        *status = 1;
        *why = "the " + kind + " " + options.arguments[1] + " could not be fetched from " + address + ": " +
               std::string(serverErrorText(store.failure()->kind()));
        co_return;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parse(argc, argv);
    // The index is only dumped, so this returns before any account is read.
    if (options.command == "list")
        return runList(options);

    std::optional<Account> account;
    if (options.accountFile) {
        std::string why;
        account = tool::readAccount(*options.accountFile, &why);
        if (!account)
            return fail(why);
    }
    // Runs with or without an account; from here on the account is known to be set, because parse
    // demanded its file for the two remaining commands.
    if (options.command == "status")
        return runStatus(options, account);

    JellyfinServerOptions serverOptions = JellyfinServerOptions::forAccount(*account);
    if (options.server)
        serverOptions.serverURL = QUrl(QString::fromStdString(*options.server));
    // An address without a scheme, such as a bare host name, has an empty scheme and is refused
    // here, before the index is opened for writing.
    if (!serverOptions.serverURL.isValid() ||
        (serverOptions.serverURL.scheme() != "http" && serverOptions.serverURL.scheme() != "https"))
        return fail("cannot reach " +
                    (options.server ? *options.server : serverOptions.serverURL.toString().toStdString()) +
                    ": the address is not a valid http(s) URL; give one like http://192.168.1.10:8096");
    // Made from the machine's id, so it stays the same from one run to the next.
    serverOptions.deviceID = "ostrel-offline-" + QSysInfo::machineUniqueId().toHex().toStdString();
    serverOptions.deviceName = QSysInfo::machineHostName().toStdString();
    serverOptions.appVersion = OSTREL_VERSION;
    // Built from the same device name, device id and version that the server object gets, so file
    // transfers and other requests name the same device. It therefore has to come after the three
    // assignments above.
    const HttpHeaders credentials{
        {"Authorization", QByteArray::fromStdString(authorizationValue(serverOptions.deviceName, serverOptions.deviceID,
                                                                       serverOptions.appVersion, account->token))}};
    const std::string accountKey = account->key();

    // Declared before the downloader and the store, which hold on to it, so that it is destroyed
    // after them.
    std::unique_ptr<OfflineIndex> index;
    try {
        index = std::make_unique<OfflineIndex>(options.data);
    } catch (const std::exception &error) {
        return fail("cannot open the offline index in " + options.data.toStdString() + ": " + error.what());
    }
    auto server = std::make_shared<JellyfinServer>(serverOptions);
    NetworkMonitor network;
    MemorySettingsStore defaults;
    // Must come before the store is built on these settings, so that the limit holds from its
    // start.
    saveStorageLimit(defaults, options.limit);

    BackgroundDownloader::Options queueOptions;
    // Gives this account's token out for its own key only. The data folder can hold other accounts
    // too, and for their keys the answer is nullopt. The captures are copies, so the function does
    // not depend on this scope.
    queueOptions.credentials = [accountKey, credentials](const std::string &key) {
        return key == accountKey ? std::optional<HttpHeaders>(credentials) : std::nullopt;
    };
    int status = 0;
    std::string why;
    {
        // The inner block sets the order of the end: the store goes before the downloader it uses,
        // and both are gone before the last events are processed below. The status and the reason
        // stand outside, as they are needed after it.
        BackgroundDownloader downloader(*index, queueOptions);
        // Standard output decides, although the bar itself goes to standard error: with the output
        // sent to a file or pipe, the run prints JSON lines even when started from a terminal.
        Progress progress(::isatty(STDOUT_FILENO) != 0);
        DownloadStore store(*account, *index, downloader, server, network, defaults, [](const ServerError &) {});
        // What the store shows, as it changes: each landed file once, and each new failure.
        std::set<std::string> reported;
        // Files already on disk count as reported, so that only those that land during this run
        // give a "saved" event.
        for (const auto &download : store.downloads())
            reported.insert(download.fileName);
        std::optional<ServerError> lastFailure;
        bool reportedFullDisk = false;
        // Runs on every change of the store and compares its state with what was last told, since
        // the signal does not say what changed.
        const auto report = [&] {
            for (const auto &download : store.downloads()) {
                // The insert does both the test and the marking: it yields false for a file name
                // met before.
                if (!reported.insert(download.fileName).second)
                    continue;
                progress.event(Json{{"event", "saved"},
                                    {"track", download.track.id().rawValue},
                                    {"title", download.track.title()},
                                    {"file", download.fileName},
                                    {"bytes", download.bytes}});
            }
            if (store.failure() && store.failure() != lastFailure)
                progress.event(Json{{"event", "failed"}, {"error", std::string(store.failure()->name())}});
            // Also stored when there is no failure, so the same error is reported again if it
            // returns after being cleared, but not while it lasts.
            lastFailure = store.failure();
            const std::optional<QString> fullDisk = store.fullDiskFolder();
            if (fullDisk && !reportedFullDisk)
                progress.event(Json{{"event", "failed"}, {"error", "diskFull"}, {"folder", fullDisk->toStdString()}});
            // Falls back to false once the disk is no longer full, so that a second full disk in
            // the same run is told too.
            reportedFullDisk = fullDisk.has_value();
        };
        QObject::connect(&store, &DownloadStore::revisionChanged, &store, report);

        if (options.command == "remove") {
            std::optional<CollectionRef> ref;
            // The id is compared with the account's kept collections in the store; the server is
            // not asked whether the item exists.
            for (const auto &collection : store.collections())
                if (collection.ref.itemID().rawValue == options.arguments[0])
                    ref = collection.ref;
            if (!ref) {
                status = 1;
                why = "no kept collection has the id " + options.arguments[0];
            } else {
                // Main is no coroutine: waitFor runs an event loop until the task has finished,
                // and the store's signals are still delivered meanwhile.
                QCoro::waitFor(store.removeDownload(*ref));
                progress.event(Json{{"event", "removed"}, {"collection", ref->id()}});
            }
        } else {
            // User info and query are cut from the address, because it is printed in error
            // messages and may carry a password or token there.
            QCoro::waitFor(runDownload(
                store, options, server,
                serverOptions.serverURL.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toStdString(),
                &status, &why));
            if (status == 0) {
                // Wait until every track of this account is on disk, failed or held back by the limit.
                QEventLoop loop;
                const auto check = [&] {
                    // The total is what is on disk, running and queued: 10 files saved, 2 running
                    // and 8 queued show as 10/20. The figures cover the account's whole store, not
                    // just the collection asked for.
                    progress.bar(int64_t(store.downloads().size()),
                                 int64_t(store.downloads().size()) + int64_t(store.inProgress().size()) +
                                     store.queuedCount(),
                                 store.totalBytes(), int64_t(store.inProgress().size()));
                    // Ends the wait when nothing is running, even with tracks still queued; the
                    // checks after the loop then tell why those are waiting.
                    if (store.inProgress().empty())
                        loop.quit();
                };
                QObject::connect(&store, &DownloadStore::revisionChanged, &loop, check);
                // The first check has to run inside the loop, as quit() has no effect before
                // exec(). Without this call, a collection already complete might give no further
                // signal and the loop would never end.
                QTimer::singleShot(0, &loop, check);
                loop.exec();
                progress.end();
                // Goes from the most specific cause to the least: full disk, storage limit, then
                // tracks left over for another reason. An empty queue and a disk that is not full
                // leave the status 0.
                if (const std::optional<QString> fullDisk = store.fullDiskFolder()) {
                    status = 1;
                    why = "the disk holding " + fullDisk->toStdString() + " is full (" +
                          std::to_string(store.queuedCount()) + " tracks wait)";
                } else if (store.limitHit() && store.queuedCount() > 0) {
                    status = 1;
                    why = "the storage limit stops the downloads (" + std::to_string(store.queuedCount()) +
                          " tracks wait)";
                } else if (store.queuedCount() > 0) {
                    status = 1;
                    why = std::to_string(store.queuedCount()) + " tracks could not be downloaded";
                }
                // Sent on failure as well; a "missing" above 0 tells a reader of the events that
                // the collection is incomplete.
                progress.event(Json{{"event", "done"},
                                    {"files", int64_t(store.downloads().size())},
                                    {"bytes", store.totalBytes()},
                                    {"missing", store.queuedCount()}});
            }
        }
        // Follows both commands and comes while the store and the downloader still exist.
        store.stop();
    }
    // The cancelled waits of the store and the queue resume and end.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Held back until here, so that the reason comes after the finished bar and the last event.
    if (status != 0)
        return fail(why);
    // A write error on buffered output may show only at the flush, for instance when it is
    // redirected to a full disk. Checking it keeps the exit status from claiming success for lost
    // lines.
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
}
