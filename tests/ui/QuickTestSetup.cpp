// The Qt Quick Test entry: registers the module Ostrel.UI and the fakes the QML tests use
// (module Ostrel.UI.Test: TestArtworkLoader; TestDesktop, the desktop settings; TestClock, the manual
// clock the pane-hold scopes' live-resize detection and the marquees run on; TestDrop, drags with real
// MIME data), and makes sure every font is there, so a
// missing font fails the run instead of drawing in a fallback face.
#include "OstrelPlatform/async/Clock.h"
#include "OstrelUI/controls/indicators/MarqueeScroller.h"
#include "OstrelUI/layout/PaneHoldScope.h"
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/FontCheck.h"
#include "TestArtworkLoader.h"

#include <QMimeData>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)

// The manual clock, for QML: TestClock.advance(milliseconds).
class TestClock : public QObject {
    Q_OBJECT
public:
    ostrel::ManualClock clock;
    Q_INVOKABLE void advance(int milliseconds) { clock.advance(std::chrono::milliseconds(milliseconds)); }
};

// Drags with MIME data, for QML: TestDrop.enter(item, x, y, {format: text, …}) (whether the drag is
// accepted there), TestDrop.drop() (whether the drop is accepted), TestDrop.leave().
class TestDrop : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool enter(QQuickItem *item, double x, double y, const QVariantMap &data)
    {
        m_data = std::make_unique<QMimeData>();
        for (auto entry = data.begin(); entry != data.end(); ++entry)
            m_data->setData(entry.key(), entry.value().toString().toUtf8());
        m_item = item;
        m_point = item->mapToScene(QPointF(x, y));
        QDragEnterEvent event(m_point.toPoint(), Qt::CopyAction, m_data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(item->window(), &event);
        return event.isAccepted();
    }
    Q_INVOKABLE bool drop()
    {
        QDropEvent event(m_point, Qt::CopyAction, m_data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_item->window(), &event);
        return event.isAccepted();
    }
    Q_INVOKABLE void leave()
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(m_item->window(), &event);
    }

private:
    std::unique_ptr<QMimeData> m_data;
    QPointer<QQuickItem> m_item;
    QPointF m_point;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        const QStringList missing = ostrel::missingFonts();
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(ostrel::missingFontsMessage("uiQuickTest", missing)));
            std::exit(1);
        }
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterType<ostrel::test::TestArtworkLoader>("Ostrel.UI.Test", 1, 0, "TestArtworkLoader");
        qmlRegisterSingletonInstance("Ostrel.UI.Test", 1, 0, "TestDesktop", ostrel::DesktopSettings::instance());
        qmlRegisterSingletonInstance("Ostrel.UI.Test", 1, 0, "TestClock", &m_clock);
        qmlRegisterSingletonInstance("Ostrel.UI.Test", 1, 0, "TestDrop", &m_drop);
        ostrel::PaneHoldScope::setClockForTesting(&m_clock.clock);
        ostrel::MarqueeScroller::setClockForTesting(&m_clock.clock);
    }

    void cleanupTestCase()
    {
        ostrel::PaneHoldScope::setClockForTesting(nullptr);
        ostrel::MarqueeScroller::setClockForTesting(nullptr);
    }

private:
    TestClock m_clock;
    TestDrop m_drop;
};

QUICK_TEST_MAIN_WITH_SETUP(ostrelUI, Setup)

#include "QuickTestSetup.moc"
