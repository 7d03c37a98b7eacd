// The Qt Quick Test entry of the screens' QML: registers the modules Ostrel.UI and Ostrel.Screens and
// what the QML tests use (module Ostrel.Screens.Test): TestFolds, hinges and pane holds made to
// order; PartsRig, a session's library actions over the real Jellyfin client answering from a script
// (no socket) and fake downloads; PagesRig, a session over a scripted library (tests/screens/PagesRig.h). Every font must be there: a missing one fails the run.
#include "OstrelScreens/library/context/LibraryActions.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/tokens/FontCheck.h"
// moc reads this file as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelJellyfin/JellyfinServer.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/RecordingHttpLoader.h"
#endif
#include "tests/screens/QuickSuites.h"
#include "tests/screens/library/PagesRig.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QTimer>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <memory>

namespace {

using namespace ostrel;

// TestFolds.make(top, vertical, active, isVirtual): a hinge 28 high (or wide) at that top, as the
// environment's fold. TestFolds.hold(pinned): a pane hold holding that pinned decision.
class TestFolds : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QVariant make(double top, bool vertical, bool active, bool isVirtual) const
    {
        const QRectF frame = vertical ? QRectF(386, 0, 28, 760) : QRectF(0, top, 800, 28);
        return QVariant::fromValue(
            OstrelFold(frame, vertical ? OstrelFold::Axis::vertical : OstrelFold::Axis::horizontal, active, isVirtual));
    }
    Q_INVOKABLE QVariant hold(bool pinned) const
    {
        return QVariant::fromValue(
            OstrelPaneHold({{OstrelPaneHold::Decision::pinned, pinned}}, std::make_shared<OstrelPaneHold::Memo>()));
    }
};

// A signed-in account's library actions over a scripted HTTP loader: user "u1", no player.
//   serve(method, path, status, body)  the answer to method + path (JSON body).
//   hold(method, path), release()      calls to method + path wait.
//   count(method, path)                requests so far to method + path.
//   lastQuery(method, path, name)      a query value of the last such request ("" for none).
//   lastBodyValue(method, path, key)   a top-level value of the last such request's JSON body.
//   heldThroughAlbum(raw)              the track's file is on disk through a downloaded album.
class PartsRig : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::LibraryActions *actions READ actions CONSTANT)
    Q_PROPERTY(ostrel::LibraryNavigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(qint64 playlistsRevision READ playlistsRevision NOTIFY changed)
    Q_PROPERTY(int heldCount READ heldCount NOTIFY changed)

public:
    explicit PartsRig(QObject *parent = nullptr) : QObject(parent)
    {
        m_server = std::make_shared<JellyfinServer>(JellyfinServerOptions{
            .serverURL = QUrl(QStringLiteral("http://127.0.0.1:8096")),
            .token = "token",
            .userID = "u1",
            .deviceID = "test-device",
            .deviceName = "test",
            .appVersion = "0",
            .loaders = {.loader = m_http},
        });
        m_context = LibraryContext::make(
            {.server = m_server, .player = {}, .downloads = m_downloads, .watch = {}, .onServerError = {}});
        m_actions = std::make_unique<LibraryActions>(m_context);
        // Polled by the tests' tryCompare.
        connect(&m_poll, &QTimer::timeout, this, &PartsRig::changed);
        m_poll.start(20);
    }

    LibraryActions *actions() { return m_actions.get(); }
    LibraryNavigator *navigator() { return &m_navigator; }
    qint64 playlistsRevision() const { return m_context.edits->playlistsRevision(); }
    int heldCount() const { return int(m_http->heldCount()); }

    Q_INVOKABLE void serve(const QString &method, const QString &path, int status, const QString &body)
    {
        m_http->answer(method.toUtf8(), path,
                       HttpResponse{status, {{"Content-Type", "application/json"}}, body.toUtf8()});
    }
    Q_INVOKABLE void hold(const QString &method, const QString &path) { m_http->hold(method.toUtf8(), path); }
    Q_INVOKABLE void release() { m_http->release(); }
    Q_INVOKABLE int count(const QString &method, const QString &path) const
    {
        return int(m_http->requests(method.toUtf8(), path).size());
    }
    Q_INVOKABLE QString lastQuery(const QString &method, const QString &path, const QString &name) const
    {
        const auto sent = m_http->requests(method.toUtf8(), path);
        if (sent.empty())
            return {};
        for (const auto &[key, value] : test::RecordingHttpLoader::queryOf(sent.back()))
            if (key == name.toStdString())
                return QString::fromStdString(value.value_or(""));
        return {};
    }
    Q_INVOKABLE QVariant lastBodyValue(const QString &method, const QString &path, const QString &key) const
    {
        const auto sent = m_http->requests(method.toUtf8(), path);
        if (sent.empty() || !sent.back().body)
            return {};
        return QJsonDocument::fromJson(*sent.back().body).toVariant().toMap().value(key);
    }
    Q_INVOKABLE qint64 entriesRevision(const QString &playlist) const
    {
        return m_context.edits->entriesRevision(ItemID::jellyfin(playlist.toStdString()));
    }
    Q_INVOKABLE void heldThroughAlbum(const QString &raw)
    {
        Track track;
        track.setID(ItemID::jellyfin(raw.toStdString()));
        m_downloads->tracks[raw.toStdString()] = track;
        m_actions->downloadsChanged();
    }

signals:
    void changed();

private:
    QTimer m_poll;
    std::shared_ptr<test::RecordingHttpLoader> m_http = std::make_shared<test::RecordingHttpLoader>();
    std::shared_ptr<JellyfinServer> m_server;
    std::shared_ptr<test::FakeLibraryDownloads> m_downloads = std::make_shared<test::FakeLibraryDownloads>();
    LibraryContext m_context;
    std::unique_ptr<LibraryActions> m_actions;
    LibraryNavigator m_navigator;
};

class PartsSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        const QStringList missing = missingFonts();
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(missingFontsMessage("screensQuickTest", missing)));
            std::exit(1);
        }
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonInstance("Ostrel.Screens.Test", 1, 0, "TestFolds", &m_folds);
        qmlRegisterType<PartsRig>("Ostrel.Screens.Test", 1, 0, "PartsRig");
        qmlRegisterSingletonInstance("Ostrel.Screens.Test", 1, 0, "PagesRig", &m_pages);
    }

private:
    TestFolds m_folds;
    test::PagesRig m_pages;
};

} // namespace

int runPartsQuickTests(int argc, char **argv)
{
    PartsSetup setup;
    return quick_test_main_with_setup(argc, argv, "screensQuick", nullptr, &setup);
}

#include "ScreensQuickSetup.moc"
