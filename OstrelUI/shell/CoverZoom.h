#pragma once
// The cover zoom: a covering view (the Now Playing page) that grows out of the toolbar player's
// display and shrinks back into it.
//
// CoverZoomGeometry: the collapsed layer for a reader of W × H at origin O (window coordinates) and
// the display's frame D (window coordinates), if any. Without D: scale 0.96, no offset, full height,
// corner radius 8 / 0.96. With D (moved into the reader, R): s = R.width / W (R.width when W <= 1)
// clamped to 0.05...1; collapsed height min(H, R.height / s); offset from the reader's centre to R's
// centre; radius 8 / s, so the collapsed layer shows as the display's rectangle with 8-pt corners.
//
// CoverZoomState: the presentation states (isMounted, isExpanded) with a generation counter that
// keeps stale steps from running:
//   open:   generation + 1; mounted, collapsed at once; one event-loop turn later, when no newer
//           request came and it is still presented, expanded (animated with OstrelMotion.lift).
//   close:  generation + 1; collapsed (animated with OstrelMotion.settle); when that animation
//           finishes (closeFinished with the generation it started under) and no newer request came,
//           unmounted.
//   appear: a zoom that is shown already presented is mounted and expanded at once. Until it has
//           appeared, changes of isPresented are only stored.
// Main thread only.
#include <QObject>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

class CoverZoomGeometry {
    Q_GADGET
    QML_VALUE_TYPE(coverZoomGeometry)
    Q_PROPERTY(double scale MEMBER scale CONSTANT)
    Q_PROPERTY(double dx MEMBER dx CONSTANT)
    Q_PROPERTY(double dy MEMBER dy CONSTANT)
    Q_PROPERTY(double collapsedHeight MEMBER collapsedHeight CONSTANT)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius CONSTANT)

public:
    static constexpr double displayCorner = 8;
    static constexpr double noDisplayScale = 0.96;
    static constexpr double minimumScale = 0.05;
    static constexpr double maskMargin = 400; // the expanded mask reaches past the layer on every side

    double scale = noDisplayScale;
    double dx = 0;
    double dy = 0;
    double collapsedHeight = 0;
    double cornerRadius = displayCorner / noDisplayScale;
    bool operator==(const CoverZoomGeometry &) const = default;
};

CoverZoomGeometry coverZoomGeometry(const std::optional<QRectF> &display, const QRectF &reader);

class CoverZoomState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(bool isMounted READ isMounted NOTIFY isMountedChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)
    // How the last change of isExpanded is to be shown: 0 at once, 1 opening, 2 closing.
    Q_PROPERTY(int motion READ motion NOTIFY isExpandedChanged)

public:
    enum class Motion { none, opening, closing };

    using QObject::QObject;

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);
    bool isMounted() const { return m_mounted; }
    bool isExpanded() const { return m_expanded; }
    int generation() const { return m_generation; }
    int motion() const { return int(m_motion); }

    // The zoom was shown (its first frame): a presented zoom mounts expanded at once.
    Q_INVOKABLE void appear();
    // The close animation that started under `generation` finished.
    Q_INVOKABLE void closeFinished(int generation);
    // The geometry for QML: `display` a rect in window coordinates or undefined.
    Q_INVOKABLE ostrel::CoverZoomGeometry geometry(const QVariant &display, const QRectF &reader) const;

signals:
    void isPresentedChanged();
    void isMountedChanged();
    void isExpandedChanged();
    void generationChanged();
    // Opening: clear keyboard focus before the cover comes up.
    void opening();

private:
    void open();
    void close();
    void setMounted(bool mounted);
    void setExpanded(bool expanded, Motion motion);

    bool m_appeared = false;
    bool m_presented = false;
    bool m_mounted = false;
    bool m_expanded = false;
    int m_generation = 0;
    Motion m_motion = Motion::none;
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::CoverZoomGeometry)
