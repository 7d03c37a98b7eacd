// The Qt Quick Test entry of the home page: registers the modules Ostrel.UI and Ostrel.Screens and
// TestHome (module Ostrel.Screens.Test), a home model over a scripted server that holds every home
// read (so a page over it stays loading), whose rows a test fills from a snapshot.
// moc reads this file as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/home/HomeCalendar.h"
#include "OstrelScreens/home/HomeModel.h"
#include "tests/support/ScriptedMusicServer.h"
#endif
#include "tests/screens/QuickSuites.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace {

constexpr double quickNoon = 740145600; // 2024-06-15T12:00:00Z

// A home model whose reads never answer; fill() puts rows in as a restored snapshot of today.
class TestHome : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::HomeModel *home READ home CONSTANT)

public:
    explicit TestHome(QObject *parent = nullptr) : QObject(parent)
    {
        for (const char *key : {"poolTracks library mostPlayed 150", "genres", "albumReleaseDates", "playlists",
                                "recentlyPlayedTracks 100", "recentlyAddedAlbums 13", "hasFavourites", "serverName"})
            m_server->hold(key);
        ostrel::LibraryContext::Services services;
        services.server = m_server;
        ostrel::HomeModel::Setup setup;
        setup.context = ostrel::LibraryContext::make(std::move(services));
        setup.clock = [] { return ostrel::Date{quickNoon}; };
        setup.calendar = ostrel::makeCalendar("UTC");
        m_home = std::make_unique<ostrel::HomeModel>(std::move(setup));
    }

    ostrel::HomeModel *home() { return m_home.get(); }

    // `mixes` Mixes for you cards and `genreMixes` decade mixes.
    Q_INVOKABLE void fill(int mixes, int genreMixes)
    {
        const auto calendar = ostrel::makeCalendar("UTC");
        const int64_t day = ostrel::dayNumber(ostrel::Date{quickNoon}, *calendar);
        ostrel::HomeSnapshot snapshot;
        snapshot.day = day;
        snapshot.mixTurn = ostrel::mixTurnForDay(day);
        for (int n = 0; n < mixes; ++n)
            snapshot.mixes.push_back(
                ostrel::HomeMixCard{ostrel::HomeMix::artistMix(ostrel::ItemID::jellyfin("artist" + std::to_string(n)),
                                                               "Artist " + std::to_string(n), std::nullopt),
                                    std::string("Someone, Someone else"), std::nullopt, true});
        for (int n = 0; n < genreMixes; ++n)
            snapshot.genreAndDecadeMixes.push_back(ostrel::HomeMix::decadeMix(1900 + 10 * n, std::nullopt));
        m_home->restoreSnapshot(snapshot, day, ostrel::mixTurnForDay(day));
    }

private:
    std::shared_ptr<ostrel::test::ScriptedMusicServer> m_server = std::make_shared<ostrel::test::ScriptedMusicServer>();
    std::unique_ptr<ostrel::HomeModel> m_home;
};

class HomeSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterType<TestHome>("Ostrel.Screens.Test", 1, 0, "TestHome");
    }
};

} // namespace

int runHomeQuickTests(int argc, char **argv)
{
    HomeSetup setup;
    return quick_test_main_with_setup(argc, argv, "ostrelHome", nullptr, &setup);
}

#include "HomeQuickSetup.moc"
