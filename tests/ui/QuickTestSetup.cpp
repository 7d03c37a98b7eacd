// The Qt Quick Test entry: registers the module Ostrel.UI and the fakes the QML tests use
// (module Ostrel.UI.Test: TestArtworkLoader, and TestDesktop for the desktop settings), and makes
// sure every font is there, so a missing font fails the run instead of drawing in a fallback face.
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/FontCheck.h"
#include "TestArtworkLoader.h"

#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)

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
    }
};

QUICK_TEST_MAIN_WITH_SETUP(ostrelUI, Setup)

#include "QuickTestSetup.moc"
