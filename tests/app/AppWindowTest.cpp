// Starts the real application under the X display the test script provides, finds its window with the
// X11 tools (xwininfo, xprop) and checks title, default size and minimum size, then asks the process to
// quit with SIGTERM and checks that it exits cleanly.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

namespace {

struct WindowInfo {
    QString id;
    int width = 0;
    int height = 0;
};

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// Looks for a top-level window named exactly "Ostrel" in the tree of the root window.
std::optional<WindowInfo> findWindow()
{
    const QString tree = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    // Lines look like:   0x1a00007 "Ostrel": ("Ostrel" "Ostrel")  1100x760+0+0  +0+0
    static const QRegularExpression line(QStringLiteral(R"((0x[0-9a-f]+) "Ostrel": \([^)]*\)\s+(\d+)x(\d+))"));
    auto match = line.globalMatch(tree);
    while (match.hasNext()) {
        const auto found = match.next();
        const WindowInfo info{found.captured(1), found.captured(2).toInt(), found.captured(3).toInt()};
        if (info.width > 1 && info.height > 1)
            return info;
    }
    return std::nullopt;
}

class AppWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
            << "this test needs an X display; scripts/test starts one (Xvfb)";
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(OSTREL_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(10000));
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    std::optional<WindowInfo> waitForWindow()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && app.state() == QProcess::Running) {
            if (auto info = findWindow())
                return info;
            QThread::msleep(200);
        }
        return std::nullopt;
    }

    QProcess app;
};

TEST_F(AppWindow, showsTitledWindowOfDefaultSizeAndQuitsCleanlyWhenAsked)
{
    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << "no window titled \"Ostrel\" appeared";
    EXPECT_EQ(window->width, 1100);
    EXPECT_EQ(window->height, 760);

    const QString hints =
        runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window->id, QStringLiteral("WM_NORMAL_HINTS")});
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: 480 by 640"))) << hints.toStdString();

    app.terminate(); // SIGTERM
    ASSERT_TRUE(app.waitForFinished(20000)) << "the application did not quit after SIGTERM";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace
