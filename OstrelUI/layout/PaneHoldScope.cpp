/*
 * Watches the window for live resizes and publishes the hold, and from it the fold and scale, into
 * the item's environment. Window signals feed a LiveResizeDetector, whose handlers fill or empty
 * m_held and call publish. publish stores the hold and then runs holdChanged, which FoldReader
 * overrides to compute its fold. Until componentComplete has looked up the environment, nothing is
 * published.
 */
#include "OstrelUI/layout/PaneHoldScope.h"

#include "OstrelUI/environment/OstrelEnvironment.h"
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/layout/OstrelMetrics.h"

namespace ostrel {

namespace {
const Clock *testClock = nullptr;

// A detector keeps a reference to its clock, so a test sets one before the scope watches a window
// and keeps it alive as long as the detector.
const Clock &detectorClock()
{
    static const SteadyClock steady;
    return testClock ? *testClock : steady;
}
} // namespace

PaneHoldScope::PaneHoldScope(QQuickItem *parent) : QQuickItem(parent) {}

PaneHoldScope::~PaneHoldScope()
{
    // The lambdas use members that are gone by the time QObject's destructor would drop the
    // connections.
    for (const auto &connection : std::as_const(m_windowConnections))
        disconnect(connection);
}

void PaneHoldScope::setClockForTesting(const Clock *clock)
{
    testClock = clock;
}

void PaneHoldScope::componentComplete()
{
    QQuickItem::componentComplete();
    m_environment = OstrelEnvironment::of(this);
    publish();
    watch(window());
}

void PaneHoldScope::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Earlier scene changes are left to componentComplete, which watches window() itself.
    if (change == ItemSceneChange && isComponentComplete())
        watch(value.window);
}

void PaneHoldScope::watch(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // The lambdas read m_detector when the signal comes, so a connection left on the old window
    // would drive the new detector.
    for (const auto &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    m_detector.reset();
    m_window = window;
    if (!window)
        return;
    m_detector = std::make_unique<LiveResizeDetector>(
        detectorClock(), LiveResizeDetector::Handlers{[this] { startLiveResize(); }, [this] { endLiveResize(); }});
    // Only a shown window's resizes are the user's; the first size it is given is not.
    const auto resized = [this] {
        if (m_window && m_window->isVisible() && m_detector)
            m_detector->resized();
    };
    m_windowConnections << connect(window, &QWindow::widthChanged, this, resized);
    m_windowConnections << connect(window, &QWindow::heightChanged, this, resized);
    m_windowConnections << connect(window, &QWindow::windowStateChanged, this, [this] {
        if (m_detector)
            m_detector->windowStateChanged();
    });
}

void PaneHoldScope::startLiveResize()
{
    // A copy, since decide keeps writing to the memo: with panes true at 820, a drag to 780 still
    // gets true until the release.
    m_held = m_memo->last;
    if (const auto &log = OstrelPaneHold::log())
        log(QStringLiteral("live resize start, holding ") + describe(m_held));
    publish();
}

void PaneHoldScope::endLiveResize()
{
    m_held.clear();
    if (const auto &log = OstrelPaneHold::log())
        log(QStringLiteral("live resize end, decision released"));
    // No geometry change need follow the release, so this is what makes a FoldReader decide again
    // at its current width.
    publish();
}

void PaneHoldScope::publish()
{
    if (!m_environment)
        return;
    // Read before setPaneHold replaces the old hold.
    const bool wasHolding = m_environment->paneHoldValue() && m_environment->paneHoldValue()->isHolding();
    m_environment->setPaneHold(QVariant::fromValue(hold()));
    if (wasHolding != holding())
        emit holdingChanged();
    holdChanged();
}

void PaneHoldScope::holdChanged() {}

FoldReader::FoldReader(QQuickItem *parent) : PaneHoldScope(parent) {}

void FoldReader::componentComplete()
{
    PaneHoldScope::componentComplete();
    publishFold();
}

void FoldReader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    PaneHoldScope::geometryChange(newGeometry, oldGeometry);
    if (isComponentComplete())
        publishFold();
}

void FoldReader::holdChanged()
{
    publishFold();
}

void FoldReader::publishFold()
{
    OstrelEnvironment *env = environment();
    if (!env)
        return;
    const OstrelPaneHold current = hold();
    const auto fold = OstrelFold::virtualFold(&current, width(), height());
    env->setFold(fold ? QVariant::fromValue(*fold) : QVariant());
    // At width 1200 the scale is about 1.26; without a fold it is 1.
    env->setScale(fold && fold->isVirtual() ? OstrelMetrics::scaleForWidth(width()) : 1.0);
}

} // namespace ostrel
