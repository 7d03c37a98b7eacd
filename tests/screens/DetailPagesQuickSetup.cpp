// The Qt Quick Test entry of the library pages (genre, folder, artist, playlist, search): registers the
// modules Ostrel.UI and Ostrel.Screens and the fixture (module Ostrel.Screens.Test: DetailPagesFixture), and
// runs the search's pause on the fixture's manual clock.
#include "OstrelScreens/library/SearchDebounce.h"
#include "tests/screens/DetailPagesFixture.h"

#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

class Setup : public QObject {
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

QUICK_TEST_MAIN_WITH_SETUP(ostrelDetailPages, Setup)

#include "DetailPagesQuickSetup.moc"
