/*
 * Builds the default surface on first use and returns the same constant object to every caller.
 */
#include "OstrelUI/environment/OstrelSurface.h"

#include "OstrelUI/tokens/OstrelColor.h"

namespace ostrel {

const OstrelSurface &OstrelSurface::standard()
{
    // The initialisers are positional and follow the members' declaration order.
    static const OstrelSurface surface{
        OstrelColor::ink(), OstrelColor::inkSecondary(), OstrelColor::inkSecondary(),      OstrelColor::fill(),
        QColor(Qt::white),  QColor(25, 21, 14),          QColor::fromRgbF(1, 1, 1, 0.45f), OstrelColor::accentInk()};
    return surface;
}

} // namespace ostrel
