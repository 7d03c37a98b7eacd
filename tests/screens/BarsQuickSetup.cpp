// The Qt Quick Test entry of the screens' player parts (the play-on chooser, the queue page, the lyrics
// page, the player bars): registers Ostrel.UI and Ostrel.Screens and, as Ostrel.Screens.Test, the
// manual clock the chooser's search runs on (TestClock.advance(milliseconds)).
#include "OstrelPlatform/async/Clock.h"
#include "OstrelScreens/playon/PlayOnModel.h"
#include "OstrelUI/tokens/FontCheck.h"
#include "tests/screens/QuickSuites.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <cstdio>

class TestClock : public QObject {
    Q_OBJECT
public:
    ostrel::ManualClock clock;
    Q_INVOKABLE void advance(int milliseconds) { clock.advance(std::chrono::milliseconds(milliseconds)); }
};

class BarsSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        const QStringList missing = ostrel::missingFonts();
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(ostrel::missingFontsMessage("barsQuickTest", missing)));
            std::exit(1);
        }
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonInstance("Ostrel.Screens.Test", 1, 0, "TestClock", &m_clock);
        ostrel::PlayOnModel::setClockForTesting(&m_clock.clock);
    }

    void cleanupTestCase() { ostrel::PlayOnModel::setClockForTesting(nullptr); }

private:
    TestClock m_clock;
};

int runBarsQuickTests(int argc, char **argv)
{
    BarsSetup setup;
    return quick_test_main_with_setup(argc, argv, "barsQuick", nullptr, &setup);
}

#include "BarsQuickSetup.moc"
