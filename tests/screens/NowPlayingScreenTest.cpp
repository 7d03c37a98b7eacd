// The Now Playing screen from its real QML: the Quick Tests of tests/screens/nowplayingqml, run over
// a session with a real Player (NowPlayingRig) on the offscreen platform.
#include "tests/screens/NowPlayingRig.h"

#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(NowPlayingScreenTest, quickTestsPass)
{
    NowPlayingQuickSetup setup;
    QByteArray program("screensNowPlayingTest");
    QByteArray input("-input");
    QByteArray folder(OSTREL_NOW_PLAYING_QML);
    char *argv[] = {program.data(), input.data(), folder.data(), nullptr};
    EXPECT_EQ(quick_test_main_with_setup(3, argv, "NowPlayingScreen", nullptr, &setup), 0);
}

} // namespace
} // namespace ostrel::test
