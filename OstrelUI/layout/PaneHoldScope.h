#pragma once
// PaneHoldScope (QML): installs a pane-hold scope for the items inside it. It watches its window's
// resizes (LiveResizeDetector): at the start of a live resize the memo's answers are held, and 250 ms
// after the last resize event they are released. It publishes OstrelEnvironment.paneHold on itself.
//
// FoldReader (QML) is a pane-hold scope that also publishes, for the items inside it, a virtual
// vertical hinge when it is at least 800 wide (through its own hold) and the layout scale:
// min(max(width / 951, 1), 1.45) while the hinge is there, else 1. The safe insets inside it are those
// of the space it is given: it passes on the ones it inherits (or that are written on it), so a page
// inside it keeps clear of the window's toolbar band.
#include "OstrelUI/layout/LiveResizeDetector.h"
#include "OstrelUI/layout/OstrelPaneHold.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class OstrelEnvironment;

class PaneHoldScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)

public:
    explicit PaneHoldScope(QQuickItem *parent = nullptr);
    ~PaneHoldScope() override;

    bool holding() const { return !m_held.empty(); }
    OstrelPaneHold hold() const { return OstrelPaneHold(m_held, m_memo); }

    // The live-resize handlers (the detector calls them; tests may too).
    Q_INVOKABLE void startLiveResize();
    Q_INVOKABLE void endLiveResize();

    // The clock the detector runs on (a steady clock unless a test sets one before the item is shown).
    static void setClockForTesting(const Clock *clock);

signals:
    void holdingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;
    virtual void holdChanged();
    OstrelEnvironment *environment() const { return m_environment; }

private:
    void watch(QQuickWindow *window);
    void publish();

    OstrelPaneHold::Answers m_held;
    std::shared_ptr<OstrelPaneHold::Memo> m_memo = std::make_shared<OstrelPaneHold::Memo>();
    OstrelEnvironment *m_environment = nullptr;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowConnections;
    std::unique_ptr<LiveResizeDetector> m_detector;
};

class FoldReader : public PaneHoldScope {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FoldReader(QQuickItem *parent = nullptr);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;
    void holdChanged() override;

private:
    void publishFold();
};

} // namespace ostrel
