#pragma once
// OstrelFold: the hinge between two panes (a frame, an axis, whether it is in use as a separator and
// whether the layout invented it). There is no hardware hinge on a desktop: the fold reader invents a
// virtual vertical hinge 28 wide down the middle of a space at least 800 wide, the decision going
// through the pane hold so it stays put during a live resize.
//
// OstrelSplit says how a two-pane layout shares the space beside the hinge; twoPaneLayout() computes
// the sizes the two-pane view lays its panes out with.
#include "OstrelUI/layout/OstrelPaneHold.h"

#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

class OstrelFold {
    Q_GADGET
    QML_VALUE_TYPE(ostrelFold)
    Q_PROPERTY(QRectF frame READ frame CONSTANT)
    Q_PROPERTY(Axis axis READ axis CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(bool isVirtual READ isVirtual CONSTANT)
    Q_PROPERTY(bool separates READ separates CONSTANT)
    Q_PROPERTY(bool isPhysical READ isPhysical CONSTANT)
    Q_PROPERTY(bool separatesPhysically READ separatesPhysically CONSTANT)

public:
    enum class Axis { vertical, horizontal };
    Q_ENUM(Axis)

    static constexpr double hingeWidth = 28;

    OstrelFold() = default;
    OstrelFold(QRectF frame, Axis axis, bool isActive, bool isVirtual)
        : m_frame(frame), m_axis(axis), m_isActive(isActive), m_isVirtual(isVirtual)
    {}

    // The virtual hinge of a space w × h: present when the space is wide (through the hold when one is
    // given, else w >= 800).
    static std::optional<OstrelFold> virtualFold(const OstrelPaneHold *hold, double width, double height);

    QRectF frame() const { return m_frame; }
    Axis axis() const { return m_axis; }
    bool isActive() const { return m_isActive; }
    bool isVirtual() const { return m_isVirtual; }
    bool separates() const { return m_axis == Axis::vertical || m_isActive; }
    bool isPhysical() const { return !m_isVirtual; }
    bool separatesPhysically() const { return separates() && !m_isVirtual; }

    bool operator==(const OstrelFold &other) const = default;

private:
    QRectF m_frame;
    Axis m_axis = Axis::vertical;
    bool m_isActive = false;
    bool m_isVirtual = false;
};

class OstrelSplit {
    Q_GADGET
public:
    enum class Kind { ratio, leading, half };
    Q_ENUM(Kind)

    static OstrelSplit ratio(double fraction) { return {Kind::ratio, fraction}; }
    static OstrelSplit leading(double points) { return {Kind::leading, points}; }
    static OstrelSplit half() { return {Kind::half, 0}; }

    Kind kind = Kind::half;
    double value = 0; // the fraction or the points; unused for half

    bool operator==(const OstrelSplit &other) const
    {
        return kind == other.kind && (kind == Kind::half || value == other.value);
    }
};

// Sizes of a two-pane view W × H under an optional fold.
class TwoPaneLayout {
    Q_GADGET
    QML_VALUE_TYPE(twoPaneLayout)
    Q_PROPERTY(bool sideBySide MEMBER sideBySide CONSTANT)
    Q_PROPERTY(bool stacked MEMBER stacked CONSTANT)
    Q_PROPERTY(double leadingSize MEMBER leadingSize CONSTANT)
    Q_PROPERTY(double gapSize MEMBER gapSize CONSTANT)
    Q_PROPERTY(double trailingSize MEMBER trailingSize CONSTANT)
    Q_PROPERTY(bool showsTrailing READ showsTrailing CONSTANT)

public:
    bool sideBySide = false; // a vertical fold: panes left and right of the hinge
    bool stacked = false;    // an active horizontal fold: panes above and below it
    double leadingSize = 0;  // width (side by side) or height (stacked) of the leading pane
    double gapSize = 0;
    double trailingSize = 0;

    bool showsTrailing() const { return sideBySide || stacked; }
    bool operator==(const TwoPaneLayout &) const = default;
};

TwoPaneLayout twoPaneLayout(const std::optional<OstrelFold> &fold, OstrelSplit split, double width, double height);

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::OstrelFold)
Q_DECLARE_METATYPE(ostrel::TwoPaneLayout)
