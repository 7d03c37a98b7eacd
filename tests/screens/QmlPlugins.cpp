// The application's QML modules are static libraries: a test program that loads their types imports
// them once, here (a second import in the same program would register them twice).
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)
