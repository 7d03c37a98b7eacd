// Where the window comes back on the next launch: the kept rectangle, fitted to the screens there are.
#include "Ostrel/window/WindowPlacement.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ostrel;

namespace {

TEST(WindowPlacementTest, theKeptRectangleFitsTheScreensOfThisLaunch)
{
    // The screens stand side by side: the second covers x from 1920 up to 3200 and is only 1024
    // high.
    const QList<QRect> twoScreens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QSize minimum(480, 640);
    struct Case {
        const char *what;
        QRect saved;
        QList<QRect> screens;
        std::optional<QRect> placed;
    };
    // Size is settled within the minimum and the screen, and position moves only as far as needed.
    // The unplugged case has x 4000 and width 800: the nearest screen ends at 3200, so x becomes
    // 3200 - 800 = 2400, while y stays 100 because 100 + 700 fits in 1024. In the case above every
    // screen, only y changes, from -2000 to 0. An empty screen list leaves the rectangle alone,
    // and a null rectangle gives no placement.
    const Case cases[] = {
        {"on the first screen: as it was", QRect(100, 80, 1100, 760), twoScreens, QRect(100, 80, 1100, 760)},
        {"on the second screen: as it was", QRect(2000, 50, 900, 700), twoScreens, QRect(2000, 50, 900, 700)},
        {"smaller than the window allows: grown", QRect(10, 10, 200, 100), twoScreens, QRect(10, 10, 480, 640)},
        {"larger than its screen: the screen's size", QRect(0, 0, 5000, 3000), twoScreens, QRect(0, 0, 1920, 1080)},
        {"on a screen unplugged since: on the nearest", QRect(4000, 100, 800, 700), twoScreens,
         QRect(2400, 100, 800, 700)},
        {"above every screen: moved down onto one", QRect(100, -2000, 800, 700), twoScreens, QRect(100, 0, 800, 700)},
        {"no screen known: as it was", QRect(5, 5, 800, 700), {}, QRect(5, 5, 800, 700)},
        {"nothing kept", QRect(), twoScreens, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::placement(c.saved, c.screens, minimum), c.placed) << c.what;
}

TEST(WindowPlacementTest, readsOnlyWhatWasKeptAndIsNotAbsurd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("placement.ini")), QSettings::IniFormat);
    EXPECT_FALSE(WindowPlacement::read(settings).has_value()) << "a first launch";

    // The keys are written directly, so this fixes the names and value types that read expects;
    // renaming them would lose placements already kept.
    settings.setValue(QStringLiteral("window/normal"), QRect(30, 40, 900, 700));
    settings.setValue(QStringLiteral("window/maximised"), true);
    const auto saved = WindowPlacement::read(settings);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->normal, QRect(30, 40, 900, 700));
    EXPECT_TRUE(saved->maximised);

    // One value is not a rectangle, one is far too wide and one has a negative width. The
    // maximised entry is still there, so a bad rectangle alone is enough for read to return
    // nothing.
    for (const QVariant &damaged :
         {QVariant(QStringLiteral("wide")), QVariant(QRect(0, 0, 900000, 700)), QVariant(QRect(0, 0, -5, 700))}) {
        settings.setValue(QStringLiteral("window/normal"), damaged);
        EXPECT_FALSE(WindowPlacement::read(settings).has_value()) << damaged.toString().toStdString();
    }
}

} // namespace
