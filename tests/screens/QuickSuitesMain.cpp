// screensQuickTests SUITE [Qt Quick Test arguments]: runs one of the screens' Qt Quick Test suites
// (parts, detailpages, home or bars) over the QML tests that -input names.
#include "tests/screens/QuickSuites.h"

#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    struct Suite {
        const char *name;
        int (*run)(int, char **);
    };
    constexpr Suite suites[] = {{"parts", runPartsQuickTests},
                                {"detailpages", runDetailPagesQuickTests},
                                {"home", runHomeQuickTests},
                                {"bars", runBarsQuickTests}};
    if (argc >= 2) {
        for (const Suite &suite : suites) {
            if (std::strcmp(argv[1], suite.name) == 0) {
                QTEST_SET_MAIN_SOURCE_PATH
                // The suite's name takes the program's place: Qt Quick Test reads the rest.
                argv[1] = argv[0];
                return suite.run(argc - 1, argv + 1);
            }
        }
    }
    std::fprintf(stderr, "usage: screensQuickTests parts|detailpages|home|bars [Qt Quick Test arguments]\n%s\n",
                 argc >= 2 ? "screensQuickTests: no such suite" : "screensQuickTests: no suite named");
    return 2;
}
