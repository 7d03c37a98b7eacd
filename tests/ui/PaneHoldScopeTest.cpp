// The pane-hold scope's live-resize handlers: what they hold, publish and report.
#include "OstrelUI/layout/PaneHoldScope.h"
#include "OstrelUI/environment/OstrelEnvironment.h"

#include <gtest/gtest.h>

using namespace ostrel;

// Drives the scope by hand through build, resize start and resize end, and reads back the hold it
// publishes in the environment.
TEST(PaneHoldScope, eachResizeReportsOneStartAndOneEndLineAndHoldsTheLastAnswers)
{
    QStringList lines;
    OstrelPaneHold::log() = [&](const QString &line) { lines << line; };
    PaneHoldScope scope;
    QQmlParserStatus &status = scope; // as the QML engine builds it
    status.classBegin();
    status.componentComplete();
    ASSERT_TRUE(OstrelEnvironment::of(&scope)->paneHoldValue());
    // Fetched anew for each question, since the published value can change when a resize starts or
    // ends.
    const auto hold = [&] { return OstrelEnvironment::of(&scope)->paneHoldValue().value(); };
    // These two answers, 900 against 800 and 700 against 800, are what the resize then holds and
    // what the start line prints.
    EXPECT_TRUE(hold().decide(OstrelPaneHold::Decision::shell, 900, 800));
    EXPECT_FALSE(hold().decide(OstrelPaneHold::Decision::panes, 700, 800));

    scope.startLiveResize();
    EXPECT_TRUE(scope.holding());
    EXPECT_TRUE(hold().decide(OstrelPaneHold::Decision::shell, 600, 800));
    scope.endLiveResize();
    EXPECT_FALSE(hold().decide(OstrelPaneHold::Decision::shell, 600, 800));
    EXPECT_EQ(lines, QStringList({QStringLiteral("live resize start, holding {shell: true, panes: false}"),
                                  QStringLiteral("live resize end, decision released")}));

    // The callback refers to the local `lines`, so it must not outlive the test. The second resize
    // also shows that an empty callback is accepted.
    OstrelPaneHold::log() = nullptr;
    scope.startLiveResize();
    scope.endLiveResize();
    EXPECT_EQ(lines.size(), 2);
}
