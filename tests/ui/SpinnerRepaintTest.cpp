// What a turning spinner costs the window: a window that shows nothing else moving renders one frame per
// step of the spinner (eight a turn), not one per refresh of the display, and only while the spinner is
// shown. Frames are counted as the renderer finishes them (QQuickWindow::afterRendering); the software
// renderer of the test run repaints only what changed, so these frames are the spinner's own square.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)

namespace ostrel {
namespace {

constexpr const char *spinnerScene = R"(import QtQuick
import Ostrel.UI
Rectangle {
    width: 480; height: 360
    color: "white"
    Text { x: 24; y: 24; text: "Albums" }
    OstrelSpinner { objectName: "spinner"; x: 230; y: 170 }
})";

class SpinnerRepaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.addImportPath(QStringLiteral("qrc:/")); // where the static module puts Ostrel.UI
        QQmlComponent component(&engine);
        component.setData(spinnerScene, QUrl(QStringLiteral("qrc:/SpinnerRepaintTest.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(480, 360);
        root->setParentItem(window.contentItem());
        QObject::connect(
            &window, &QQuickWindow::afterRendering, &window, [this] { ++frames; }, Qt::DirectConnection);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        spinner = root->findChild<QQuickItem *>(QStringLiteral("spinner"));
        ASSERT_TRUE(spinner);
    }

    int step() const { return spinner->property("step").toInt(); }

    // Waits for the spinner to take `count` more steps; the frames rendered meanwhile.
    int framesOver(int count)
    {
        // The first step after the wait starts the count, so frames of the start are not counted.
        const int first = step();
        if (!QTest::qWaitFor([&] { return step() != first; }, 5000))
            return -1;
        const int before = frames.loadRelaxed();
        int taken = 0;
        int last = step();
        const bool stepped = QTest::qWaitFor(
            [&] {
                if (step() != last) {
                    last = step();
                    ++taken;
                }
                return taken >= count;
            },
            10000);
        return stepped ? frames.loadRelaxed() - before : -1;
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QQuickItem *spinner = nullptr;
    QAtomicInt frames = 0;
};

TEST_F(SpinnerRepaintTest, aTurnOfTheSpinnerRendersOneFramePerStep)
{
    const int rendered = framesOver(8);
    ASSERT_GE(rendered, 0) << "the spinner did not turn";
    // A frame may be split across a step's edge (one more at most per step counted at either end).
    EXPECT_LE(rendered, 8 + 2) << "the window renders more often than the spinner changes";
    EXPECT_GE(rendered, 7) << "a step that is not drawn";
}

TEST_F(SpinnerRepaintTest, aHiddenSpinnerNeitherStepsNorRenders)
{
    spinner->setVisible(false);
    QTest::qWait(50); // the frame of the change itself
    const int before = frames.loadRelaxed();
    const int stepBefore = step();
    QTest::qWait(500); // four steps' time
    EXPECT_EQ(step(), stepBefore);
    EXPECT_EQ(frames.loadRelaxed(), before);
}

} // namespace
} // namespace ostrel
