// Downloads as a person keeps them, on the real application against the fake Jellyfin: the album
// page's download button keeps an album offline (its files on disk, its records in the offline index),
// the Downloads page lists it, and removing it behind the question deletes both; a track kept offline
// by ostrel-offline is listed on the Downloads page and a click plays it from its file; a full disk
// stops a download with its reason on both pages until Try Again finds room.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;

class DownloadsJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        // The library: "Kind of Grey" (two tracks) and "Quiet Hours" (one), each track a WAV file.
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return answer(request); });
        const QByteArray audio = silentWav(30);
        for (const char *track : {"t1", "t2", "t3"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    static Response answer(const FakeJellyfin::Request &request)
    {
        if (request.method != "GET")
            return Response::withStatus(204);
        const auto track = [](const char *id, const char *name, const char *album, const char *albumName) {
            return nlohmann::json{{"Name", name},
                                  {"Id", id},
                                  {"Type", "Audio"},
                                  {"RunTimeTicks", 300000000},
                                  {"AlbumId", album},
                                  {"Album", albumName},
                                  {"Container", "wav"},
                                  {"AlbumArtist", "Ada Quartet"},
                                  {"MediaSources", nlohmann::json::array({{{"Container", "wav"}, {"Size", 480044}}})}};
        };
        const auto list = [](nlohmann::json items) {
            const size_t count = items.size();
            return Response::json(
                nlohmann::json{{"Items", std::move(items)}, {"TotalRecordCount", count}, {"StartIndex", 0}}.dump());
        };
        if (request.queryValue("includeItemTypes") == "MusicAlbum" && !request.queryValue("albumArtistIds") &&
            !request.queryValue("genreIds") && !request.queryValue("searchTerm") && !request.queryValue("isFavorite") &&
            request.queryValue("limit") != "0")
            return list(
                {{{"Name", "Kind of Grey"}, {"Id", "al1"}, {"Type", "MusicAlbum"}, {"AlbumArtist", "Ada Quartet"}},
                 {{"Name", "Quiet Hours"}, {"Id", "al3"}, {"Type", "MusicAlbum"}, {"AlbumArtist", "Ada Quartet"}}});
        if (request.queryValue("ids") == "al1")
            return list(
                {{{"Name", "Kind of Grey"}, {"Id", "al1"}, {"Type", "MusicAlbum"}, {"AlbumArtist", "Ada Quartet"}}});
        if (request.queryValue("parentId") == "al1" || request.queryValue("albumIds") == "al1")
            return list(
                {track("t1", "First Song", "al1", "Kind of Grey"), track("t2", "Second Song", "al1", "Kind of Grey")});
        if (request.queryValue("parentId") == "al3")
            return list({track("t3", "Third Song", "al3", "Quiet Hours")});
        return list(nlohmann::json::array());
    }

    // Launches the application and signs in by password.
    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    // ostrel-offline on the application's data folder, as the signed-in user.
    ToolRun offline(const QStringList &arguments) const
    {
        QFile account(m_tools.filePath(QStringLiteral("account.json")));
        if (!account.exists() && account.open(QIODevice::WriteOnly)) {
            account.write(nlohmann::json{{"serverURL", m_server.address().toStdString()},
                                         {"serverName", SignInServer::serverName},
                                         {"userID", "user-ada"},
                                         {"userName", SignInServer::userName},
                                         {"token", "token-ada"}}
                              .dump()
                              .c_str());
            account.close();
        }
        QProcess process;
        process.start(
            QStringLiteral(OSTREL_OFFLINE_BINARY),
            QStringList{QStringLiteral("--data"), m_app.dataFolder(), QStringLiteral("--account"), account.fileName()} +
                arguments);
        ToolRun run;
        if (!process.waitForStarted(10000) || !process.waitForFinished(120000))
            return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    // The downloaded files of the offline index, as `ostrel-offline list downloads` prints them: the
    // item keys.
    std::vector<std::string> recordedTracks() const
    {
        const ToolRun run = offline({QStringLiteral("list"), QStringLiteral("downloads")});
        std::vector<std::string> items;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            const auto record = nlohmann::json::parse(line, nullptr, false);
            if (record.is_object() && record.contains("track"))
                items.push_back(record["track"].value("title", ""));
        }
        std::sort(items.begin(), items.end());
        return items;
    }

    // The files in the application's downloads folder.
    QStringList downloadedFiles() const
    {
        return QDir(m_app.dataFolder() + QStringLiteral("/Downloads")).entryList(QDir::Files);
    }

    // The title the application tells the desktop's media controls (MPRIS); empty when none.
    static QString playingTitle()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString player;
        for (const QString &name : bus.interface()->registeredServiceNames().value())
            if (name.startsWith(QStringLiteral("org.mpris.MediaPlayer2.ostrel")))
                player = name;
        if (player.isEmpty())
            return {};
        QDBusMessage call =
            QDBusMessage::createMethodCall(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        const QVariant metadata = reply.arguments().constFirst().value<QDBusVariant>().variant();
        return qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>()).value(QStringLiteral("xesam:title")).toString();
    }

    size_t requestsFor(const std::string &path) { return m_server.fake().requests("GET", path).size(); }

    QTemporaryDir m_tools;
    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(DownloadsJourney, anAlbumKeptOfflineFromItsPageIsListedAndGoesOnlyAfterTheQuestion)
{
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Kind of Grey")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Kind of Grey")));
    ASSERT_TRUE(m_screen.listen());
    ASSERT_TRUE(m_screen.click(Control::button("Download")));
    EXPECT_TRUE(m_screen.heard("Downloading Kind of Grey")) << "a screen reader hears the download start";
    ASSERT_TRUE(m_screen.find(Control::button("Downloaded"))) << "every track is on disk";
    EXPECT_TRUE(m_screen.heard("Kind of Grey downloaded")) << "and end";
    EXPECT_TRUE(runEventsUntil([&] { return downloadedFiles().size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(recordedTracks(), (std::vector<std::string>{"First Song", "Second Song"}));

    // The Downloads page lists it with its size, and opens its page. The title bar names the page; the
    // page's detail (the used size of the default limit, the quality) stands under its title.
    ASSERT_TRUE(m_screen.key("ctrl+4"));
    EXPECT_TRUE(m_screen.find(Control::named("frame", "Downloads \u2014 Ostrel")));
    EXPECT_TRUE(m_screen.find(Control::label("This computer, 960 kB of 8 GB, Original")));
    Control row = Control::button("Kind of Grey");
    row.description = "Album, 2 tracks, 960 kB";
    ASSERT_TRUE(m_screen.find(row));
    ASSERT_TRUE(m_screen.click(row));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Kind of Grey")));

    // A click on "Downloaded" only asks; "Cancel" keeps it.
    ASSERT_TRUE(m_screen.click(Control::button("Downloaded")));
    ASSERT_TRUE(m_screen.click(Control::button("Cancel")));
    ASSERT_TRUE(m_screen.waitGone(Control::button("Remove Download")));
    EXPECT_EQ(downloadedFiles().size(), 2);
    ASSERT_TRUE(m_screen.click(Control::button("Downloaded")));
    ASSERT_TRUE(m_screen.click(Control::button("Remove Download")));
    ASSERT_TRUE(m_screen.find(Control::button("Download")));
    EXPECT_TRUE(runEventsUntil([&] { return downloadedFiles().isEmpty(); }, std::chrono::seconds(10)))
        << downloadedFiles().join(' ').toStdString();
    EXPECT_TRUE(recordedTracks().empty());
    ASSERT_TRUE(m_app.quit());
}

// The data folder on a 5 MiB disk: far inside the free-space reserve, so the album's download stops at
// once. The album page and the Downloads page say why (the room Ostrel keeps free) and where, and a
// screen reader hears it; no half file is kept; with room made, Try Again downloads the album.
TEST_F(DownloadsJourney, aFullDiskStopsTheDownloadSaysWhereAndTryAgainCompletesItOnceThereIsRoom)
{
    const QString data = m_app.dataFolder();
    ASSERT_TRUE(QDir().mkpath(data));
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=5m", "tmpfs", data}) != 0)
        GTEST_SKIP() << "needs to mount a tmpfs (run as root)";
    const auto unmount = qScopeGuard([&] {
        if (m_app.isRunning()) {
            EXPECT_TRUE(m_app.quit());
        }
        QProcess::execute(QStringLiteral("umount"), {"-l", data});
    });
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Kind of Grey")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Kind of Grey")));
    ASSERT_TRUE(m_screen.listen());
    ASSERT_TRUE(m_screen.click(Control::button("Download")));
    ASSERT_TRUE(m_screen.find(Control::button("Download Stopped, Ostrel Keeps 256 MB Free on This Disk")));
    const nlohmann::json told =
        m_screen.request({{"op", "waitEvent"},
                          {"type", "object:state-changed:showing"},
                          {"detail1", 1},
                          {"role", "notification"},
                          {"nameMatch", "^Kind of Grey stopped downloading: Ostrel keeps 256 MB free on this disk, "
                                        "and [0-9]+ MB is free now$"},
                          {"timeout", 30}},
                         std::chrono::seconds(60));
    EXPECT_TRUE(told.value("ok", false)) << "told with its reason: " << told.dump();
    EXPECT_TRUE(downloadedFiles().isEmpty());
    EXPECT_TRUE(QDir(data + QStringLiteral("/Transfers")).entryList(QDir::Files).isEmpty()) << "no part stays";
    EXPECT_TRUE(recordedTracks().empty());

    ASSERT_TRUE(m_screen.key("ctrl+4"));
    EXPECT_TRUE(m_screen.find(Control::matching(
        "label", "^Downloads stopped\\. Ostrel keeps 256 MB free on the disk that holds .*/data/ostrel/Downloads, and "
                 "[0-9]+ MB is free now\\. Free some space there, then click Try Again to try again\\.$")));
    Control stopped = Control::button("Kind of Grey");
    stopped.descriptionMatch = "^Album, 0 of 2 tracks, Stopped, Ostrel keeps 256 MB free on this disk, and [0-9]+ MB "
                               "is free now$";
    ASSERT_TRUE(m_screen.find(stopped));

    // Room made: Try Again finishes the album.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,size=300m", data}), 0);
    ASSERT_TRUE(m_screen.click(Control::button("Try Again")));
    Control done = Control::button("Kind of Grey");
    done.description = "Album, 2 tracks, 960 kB";
    ASSERT_TRUE(m_screen.find(done));
    EXPECT_TRUE(m_screen.waitGone(Control::matching("label", "^Downloads stopped")));
    EXPECT_EQ(downloadedFiles().size(), 2);
    EXPECT_EQ(recordedTracks(), (std::vector<std::string>{"First Song", "Second Song"}));
    ASSERT_TRUE(m_app.quit());
}

TEST_F(DownloadsJourney, aTrackKeptOfflineIsListedAndPlaysFromItsFile)
{
    signIn();
    ASSERT_TRUE(m_screen.key("ctrl+4"));
    ASSERT_TRUE(m_screen.find(Control::label(
        "Nothing downloaded yet. Choose Download on the page of an album, playlist or artist, or in a track’s menu.")));
    ASSERT_TRUE(m_app.quit());

    // Kept offline while the application is closed; the next launch finds it.
    const ToolRun kept = offline({QStringLiteral("--album"), QStringLiteral("al3"), QStringLiteral("download"),
                                  QStringLiteral("track"), QStringLiteral("t3")});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(recordedTracks(), (std::vector<std::string>{"Third Song"}));
    ASSERT_EQ(downloadedFiles().size(), 1);

    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    ASSERT_TRUE(m_screen.key("ctrl+4"));
    Control row = Control::button("Third Song");
    row.description = "Track, 1 track, 480 kB";
    ASSERT_TRUE(m_screen.find(row));

    // A click plays it, from the file: the server is not asked for it again.
    const size_t fetched = requestsFor("/Audio/t3/universal");
    ASSERT_TRUE(m_screen.click(row));
    EXPECT_TRUE(runEventsUntil([] { return playingTitle() == QStringLiteral("Third Song"); }, std::chrono::seconds(30)))
        << "playing: " << playingTitle().toStdString();
    EXPECT_EQ(requestsFor("/Audio/t3/universal"), fetched);
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
