// Gallery cases of the home page: the real HomePage over a real HomeModel of the gallery's fake library
// (GalleryLibrary.h), loaded before the picture is taken, at 800 (rows one under another) and 1100
// wide (Mixes for you and Stations paired), left to right and right to left; and the three pages behind
// the row headings (Recently played right to left too).
#include "GalleryCases.h"
#include "GalleryLibrary.h"
#include "OstrelCore/home/HomeCalendar.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/home/HomeModel.h"
#include "OstrelScreens/library/context/LibraryContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqml.h>

#include <memory>

namespace ostrel::gallery {

// The home model of the fake library on a fixed day (Saturday 15 June 2024, 18:00 UTC), loaded once.
class GalleryHome : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::HomeModel *home READ home CONSTANT)

public:
    static constexpr double today = 740167200; // 2024-06-15T18:00:00Z, seconds since 2001

    explicit GalleryHome(QObject *parent = nullptr) : QObject(parent)
    {
        auto server = std::make_shared<GalleryLibraryServer>(Date{today});
        HomeModel::Setup setup;
        LibraryContext::Services services;
        services.server = server;
        setup.context = LibraryContext::make(std::move(services));
        setup.clock = [] { return Date{today}; };
        setup.calendar = makeCalendar("UTC");
        m_home = std::make_unique<HomeModel>(std::move(setup));
        m_loads.start(m_home->refresh(m_loads.token()));
        QElapsedTimer waited;
        waited.start();
        while (m_loads.activeCount() > 0 && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    HomeModel *home() { return m_home.get(); }

private:
    std::unique_ptr<HomeModel> m_home;
    TaskScope m_loads; // last: ends the load before the model goes
};

namespace {

void registerHomeTypes()
{
    qmlRegisterType<GalleryHome>("Ostrel.Gallery", 1, 0, "GalleryHome");
}
Q_COREAPP_STARTUP_FUNCTION(registerHomeTypes)

QString homePage(const QString &page)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    GalleryHome { id: gallery }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    %1 { anchors.fill: parent; home: gallery.home }
})")
        .arg(page);
}

std::vector<GalleryCase> makeHomeCases()
{
    std::vector<GalleryCase> cases;
    for (const int width : {800, 1100}) {
        GalleryCase page{QStringLiteral("home-%1").arg(width), width, 1500, {}};
        page.states.push_back({QStringLiteral("rows"), homePage(QStringLiteral("HomePage"))});
        page.states.push_back({QStringLiteral("rows-rtl"), homePage(QStringLiteral("HomePage")), {}, 0, true});
        cases.push_back(std::move(page));
    }
    GalleryCase lists{QStringLiteral("home-lists"), 800, 600, {}};
    for (const char *page : {"MixesPage", "RecentlyPlayedPage", "OnThisDayPage"})
        lists.states.push_back({QString::fromLatin1(page), homePage(QString::fromLatin1(page))});
    // Right to left each card's picture stands at the right with its texts left of it.
    lists.states.push_back(
        {QStringLiteral("RecentlyPlayedPage-rtl"), homePage(QStringLiteral("RecentlyPlayedPage")), {}, 0, true});
    cases.push_back(std::move(lists));
    return cases;
}

const GalleryCaseSet homeCases(makeHomeCases);

} // namespace

} // namespace ostrel::gallery

#include "HomeCases.moc"
