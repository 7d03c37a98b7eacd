// Writes every settings sample into the settings file named by its one argument and exits without
// running an event loop or flushing by hand: the store's destructor must save. Used by the settings
// tests to check that values survive into a new process.
#include "OstrelPlatform/settings/FileSettingsStore.h"
#include "tests/platform/SettingsSamples.h"

#include <QCoreApplication>

#include <cstdio>
#include <limits>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <settings file>\n", argv[0]);
        return 2;
    }
    ostrel::FileSettingsStore store(QString::fromLocal8Bit(argv[1]));
    for (const auto &[key, value] : ostrel::test::settingsSamples())
        store.setValue(key, value);
    store.setDouble(ostrel::test::nanSampleKey, std::numeric_limits<double>::quiet_NaN());
    return 0;
}
