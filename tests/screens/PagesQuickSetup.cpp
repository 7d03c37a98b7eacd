// The Qt Quick Test entry of the library pages: registers the modules Ostrel.UI and Ostrel.Screens
// and, as Ostrel.Screens.Test, PagesRig: a signed-in session (no player) over a scripted server that
// answers a small library at once, with the calls the server received.
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/library/LibraryContext.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "OstrelUI/tokens/FontCheck.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <memory>

// Builds a test program whose QML tests drive the library pages against canned server answers.
// Setup, handed to the main macro at the end, checks the fonts and then registers its one PagesRig
// as a QML singleton. The rig's reset fills a new scripted server, gives it to both the session
// and its library context, and emits sessionChanged so that QML bindings move to the new session.
// The settings store, remote settings and artwork cache are made once and shared by the successive
// sessions.
Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

namespace {

using namespace ostrel;

Album albumOf(const char *raw, const char *title, const char *artist, int64_t year)
{
    Album made;
    made.id = ItemID::jellyfin(raw);
    made.title = title;
    made.artist = artist;
    made.year = year;
    return made;
}

Track trackOf(const char *raw, std::optional<double> seconds)
{
    Track made;
    made.id = ItemID::jellyfin(raw);
    made.title = raw;
    made.duration = seconds;
    return made;
}

// A session over a scripted library. PagesRig.reset(withCompilations) makes a new one (a fresh
// library model and a fresh script); calls(prefix) counts the server's calls that start with prefix.
class PagesRig : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session NOTIFY sessionChanged)

public:
    // The members below are already built when this body runs, so reset can hand out their
    // addresses, and QML finds a session without calling reset first.
    PagesRig() { reset(false); }

    // The rig keeps ownership: a pointer kept from here dangles after the next reset, so read it
    // again on sessionChanged.
    SessionModel *session() { return m_session.get(); }

    Q_INVOKABLE void reset(bool withCompilations)
    {
        m_session.reset();
        m_server = std::make_shared<test::ScriptedMusicServer>();
        const std::vector<Album> byName{albumOf("a1", "Arrival", "ABBA", 1976), albumOf("b1", "Blue", "Joni", 1971)};
        const std::vector<Album> compilations{albumOf("v1", "Hits", "Various Artists", 1990)};
        m_server->answer("albums name", byName);
        m_server->answer("albums year", std::vector<Album>{byName[0], byName[1]});
        m_server->answer("albums name compilations", withCompilations ? compilations : std::vector<Album>{});
        Artist abba;
        abba.id = ItemID::jellyfin("abba");
        abba.name = "ABBA";
        m_server->answer("albumArtists", std::vector<Artist>{abba});
        LibraryCounts counts;
        counts.artists = 1;
        counts.albums = 2;
        // Kept in step with the compilations answer above: one when they are asked for, otherwise
        // zero beside an empty list.
        counts.compilations = withCompilations ? 1 : 0;
        m_server->answer("libraryCounts", counts);
        Favourites favourites;
        // The order given is not the order by duration: f2 (100) is shorter than f1 (200) before
        // it, and f3 has no duration at all.
        favourites.tracks = {trackOf("f1", 200), trackOf("f2", 100), trackOf("f3", std::nullopt)};
        m_server->answer("favouriteItems", favourites);
        m_server->answer("genres", std::vector<Genre>{Genre{ItemID::jellyfin("g1"), "Jazz", 3, {}}});
        m_server->answer("playlists", std::vector<Playlist>{});

        SessionModel::Setup setup;
        setup.server = m_server;
        setup.defaults = m_defaults;
        setup.account.userName = "ada";
        setup.remoteSettings = &m_remote;
        setup.artworkCache = &m_artwork;
        setup.library = LibraryContext::make(
            {.server = m_server, .player = {}, .downloads = nullptr, .watch = nullptr, .onServerError = {}});
        m_session = std::make_unique<SessionModel>(std::move(setup));
        emit sessionChanged();
    }

    Q_INVOKABLE int calls(const QString &prefix) const
    {
        // The count starts again at each reset, since the server is new. A prefix also catches
        // longer calls: "albums name" counts "albums name compilations" too.
        return static_cast<int>(m_server->callCountWithPrefix(prefix.toStdString()));
    }

signals:
    void sessionChanged();

private:
    // Must stay ahead of m_artwork, whose initializer reads this folder's path: members are built
    // in declaration order.
    QTemporaryDir m_folder;
    ArtworkDiskCache m_artwork{ArtworkDiskCache::Setup{.directory = m_folder.path(),
                                                       .loader = nullptr,
                                                       .maxDiskBytes = ArtworkDiskCache::defaultMaxDiskBytes,
                                                       .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> m_defaults = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel m_remote{m_defaults};
    std::shared_ptr<test::ScriptedMusicServer> m_server;
    // Declared last so that it is destroyed first, while m_remote and m_artwork, which it was
    // given as plain pointers, still exist.
    std::unique_ptr<SessionModel> m_session;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    // Qt Quick Test calls this slot by name once the application object exists. A missing font
    // ends the program with status 1 before any QML test runs.
    void applicationAvailable()
    {
        const QStringList missing = ostrel::missingFonts();
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(ostrel::missingFontsMessage("pagesQuickTest", missing)));
            std::exit(1);
        }
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonInstance("Ostrel.Screens.Test", 1, 0, "PagesRig", &m_rig);
    }

private:
    PagesRig m_rig;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(libraryPages, Setup)

#include "PagesQuickSetup.moc"
