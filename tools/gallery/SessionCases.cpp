// Gallery cases of the signed-in window: the session's tabs in the real window shell at the widths
// where the shell changes (the rail below 800, the sidebar from it), this desktop's settings page in
// one and in two columns, and the About sheet with each document. Drawn by the real QML over a real
// SessionModel of a stand-in account over the fake library (no player: the settings show their
// defaults).
#include "GalleryCases.h"
#include "GalleryLibrary.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqml.h>

#include <memory>

namespace ostrel::gallery {

// A session of the stand-in account "ada" on "Living Room"; `tab` shows that tab, `sample` puts the
// settings in a pictured state: "default", "player" (available, a custom name, speaker mode),
// "hiddenRows" (two home rows off, one moved).
class GallerySession : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE setTab)
    Q_PROPERTY(QString sample READ sample WRITE setSample)

public:
    explicit GallerySession(QObject *parent = nullptr) : QObject(parent)
    {
        m_remote->setComputerName(QStringLiteral("studio-desktop"));
        Account account;
        account.serverURL = QUrl(QStringLiteral("http://192.168.1.20:8096"));
        account.serverName = "Living Room";
        account.userName = "ada";
        account.userID = "u1";
        SessionModel::Setup setup;
        setup.defaults = m_defaults;
        setup.account = account;
        setup.remoteSettings = m_remote.get();
        // The gallery's fake library, which answers at once without a network (the home page loads
        // as soon as it shows); the pictures show no covers.
        setup.server = std::make_shared<GalleryLibraryServer>(Date::now());
        setup.artworkCache = &m_artwork;
        setup.library = LibraryContext::make({.server = setup.server});
        m_session = std::make_unique<SessionModel>(std::move(setup));
    }

    SessionModel *session() { return m_session.get(); }
    QString tab() const { return m_session->tabName(); }
    void setTab(const QString &tab) { m_session->selectNamed(tab); }
    QString sample() const { return m_sample; }
    void setSample(const QString &sample)
    {
        m_sample = sample;
        if (sample == QLatin1String("player")) {
            m_remote->setAvailable(true);
            m_remote->setSpeakerMode(true);
            m_remote->setCustomName(std::string("Living room"));
        }
        if (sample == QLatin1String("hiddenRows")) {
            m_session->settings()->setRow(HomeRow::stations, false);
            m_session->settings()->setRow(HomeRow::onThisDay, false);
            m_session->settings()->moveRows(6, 0);
        }
    }

private:
    QTemporaryDir m_folder;
    ArtworkDiskCache m_artwork{ArtworkDiskCache::Setup{.directory = m_folder.path(), .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> m_defaults = std::make_shared<MemorySettingsStore>();
    std::unique_ptr<RemoteSettingsModel> m_remote = std::make_unique<RemoteSettingsModel>(m_defaults);
    std::unique_ptr<SessionModel> m_session;
    QString m_sample;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GallerySession>("Ostrel.Gallery", 1, 0, "GallerySession");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

QString shell(const QString &tab)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    GallerySession { id: gallery; tab: "%1" }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    SessionTabs { anchors.fill: parent; session: gallery.session }
})")
        .arg(tab);
}

// "rtl" is the default settings in a right-to-left layout.
QString settingsPage(const QString &sample)
{
    const bool rightToLeft = sample == QLatin1String("rtl");
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    LayoutMirroring.enabled: %2
    LayoutMirroring.childrenInherit: true
    GallerySession { id: gallery; sample: "%1" }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    DesktopSettingsPage { anchors.fill: parent; model: gallery.session.settings }
})")
        .arg(rightToLeft ? QStringLiteral("default") : sample,
             rightToLeft ? QStringLiteral("true") : QStringLiteral("false"));
}

QString aboutSheet(const QString &document)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    AboutSheet { document: "%1"; visible: true }
})")
        .arg(document);
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    for (const int width : {480, 800, 1100, 1600}) {
        GalleryCase widthCase{QStringLiteral("session-%1").arg(width), width, 760, {}};
        for (const char *tab : {"home", "library", "search", "downloads", "settings"})
            widthCase.states.push_back({QString::fromLatin1(tab), shell(QString::fromLatin1(tab))});
        cases.push_back(std::move(widthCase));
    }
    for (const auto &[name, width] : {std::pair{"settings-one-column", 600}, std::pair{"settings-two-columns", 1000},
                                      std::pair{"settings-wide", 1600}}) {
        GalleryCase page{QString::fromLatin1(name), width, 1300, {}};
        for (const char *sample : {"default", "player", "hiddenRows", "rtl"})
            page.states.push_back({QString::fromLatin1(sample), settingsPage(QString::fromLatin1(sample))});
        cases.push_back(std::move(page));
    }
    GalleryCase sheet{QStringLiteral("about-sheet"), 640, 640, {}};
    for (const char *document : {"privacy", "support"})
        sheet.states.push_back({QString::fromLatin1(document), aboutSheet(QString::fromLatin1(document))});
    cases.push_back(std::move(sheet));
    return cases;
}

const GalleryCaseSet sessionCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "SessionCases.moc"
