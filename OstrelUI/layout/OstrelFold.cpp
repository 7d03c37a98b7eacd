/*
 * Turns a space into an optional hinge, and a hinge plus a split into the sizes of two panes.
 * virtualFold asks the pane hold whether the space is wide and centres the hinge in it.
 * twoPaneLayout shares the width beside such a hinge according to the split, while for a fold that
 * is not virtual it reads the sizes off the frame.
 */
#include "OstrelUI/layout/OstrelFold.h"

#include "OstrelUI/environment/QmlValues.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

std::optional<OstrelFold> OstrelFold::virtualFold(const OstrelPaneHold *hold, double width, double height)
{
    const bool wide = hold ? hold->decide(OstrelPaneHold::Decision::panes, width, OstrelPaneHold::wideThreshold)
                           : width >= OstrelPaneHold::wideThreshold;
    if (!wide)
        return std::nullopt;
    // A space 1000 wide puts the hinge from 486 to 514.
    return OstrelFold(QRectF((width - hingeWidth) / 2, 0, hingeWidth, height), Axis::vertical, false, true);
}

TwoPaneLayout twoPaneLayout(const std::optional<OstrelFold> &fold, OstrelSplit split, double width, double height)
{
    TwoPaneLayout layout;
    if (!fold)
        return layout;
    const QRectF frame = fold->frame();
    if (fold->axis() == OstrelFold::Axis::vertical) {
        layout.sideBySide = true;
        layout.gapSize = frame.width();
        if (fold->isVirtual()) {
            const double available = std::max(width - frame.width(), 0.0);
            switch (split.kind) {
            case OstrelSplit::Kind::ratio:
                layout.leadingSize = available * clampUnit(split.value);
                break;
            case OstrelSplit::Kind::leading:
                // NaN is replaced first, as std::max(NaN, 0.0) returns NaN and would spoil both
                // pane sizes.
                layout.leadingSize = std::min(std::max(std::isnan(split.value) ? 0 : split.value, 0.0), available);
                break;
            case OstrelSplit::Kind::half:
                layout.leadingSize = available * 0.5;
                break;
            }
        } else {
            layout.leadingSize = std::max(frame.left(), 0.0);
        }
        // Width 1000 with ratio 0.25: 972 are available, leading gets 243 and trailing 729.
        layout.trailingSize = std::max(width - layout.leadingSize - frame.width(), 0.0);
        return layout;
    }
    if (fold->isActive()) {
        layout.stacked = true;
        layout.leadingSize = std::max(frame.top(), 0.0);
        layout.gapSize = frame.height();
        layout.trailingSize = std::max(height - frame.bottom(), 0.0);
    }
    return layout;
}

} // namespace ostrel
