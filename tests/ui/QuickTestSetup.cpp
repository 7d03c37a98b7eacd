// The Qt Quick Test entry: registers the module Ostrel.UI and the fakes the QML tests use
// (module Ostrel.UI.Test: TestArtworkLoader; TestDesktop, the desktop settings; TestClock, the manual
// clock the pane-hold scopes' live-resize detection and the marquees run on), and makes sure every font is there, so a
// missing font fails the run instead of drawing in a fallback face.
#include "OstrelPlatform/async/Clock.h"
#include "OstrelUI/controls/MarqueeScroller.h"
#include "OstrelUI/layout/PaneHoldScope.h"
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/FontCheck.h"
#include "TestArtworkLoader.h"

#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)

// The manual clock, for QML: TestClock.advance(milliseconds).
class TestClock : public QObject {
    Q_OBJECT
public:
    ostrel::ManualClock clock;
    Q_INVOKABLE void advance(int milliseconds) { clock.advance(std::chrono::milliseconds(milliseconds)); }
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
};

QUICK_TEST_MAIN_WITH_SETUP(ostrelUI, Setup)

#include "QuickTestSetup.moc"
