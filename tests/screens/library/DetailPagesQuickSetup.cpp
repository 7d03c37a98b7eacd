// The Qt Quick Test entry of the library pages (genre, folder, artist, playlist, search): registers the
// modules Ostrel.UI and Ostrel.Screens and the fixture (module Ostrel.Screens.Test: DetailPagesFixture), and
// runs the search's pause on the fixture's manual clock.
#include "OstrelScreens/library/search/SearchDebounce.h"
#include "tests/screens/QuickSuites.h"
#include "tests/screens/library/DetailPagesFixture.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

class DetailPagesSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_fixture = std::make_unique<ostrel::test::DetailPagesFixture>();
        qmlRegisterSingletonInstance("Ostrel.Screens.Test", 1, 0, "DetailPagesFixture", m_fixture.get());
        ostrel::SearchDebounce::setClockForTesting(&m_fixture->clock());
    }

    void cleanupTestCase() { ostrel::SearchDebounce::setClockForTesting(nullptr); }

private:
    std::unique_ptr<ostrel::test::DetailPagesFixture> m_fixture;
};

int runDetailPagesQuickTests(int argc, char **argv)
{
    DetailPagesSetup setup;
    return quick_test_main_with_setup(argc, argv, "ostrelDetailPages", nullptr, &setup);
}

#include "DetailPagesQuickSetup.moc"
