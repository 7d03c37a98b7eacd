#include "OstrelUI/environment/OstrelSurface.h"

#include "OstrelUI/tokens/OstrelColor.h"

namespace ostrel {

const OstrelSurface &OstrelSurface::standard()
{
    static const OstrelSurface surface{OstrelColor::ink(),  OstrelColor::inkSecondary(), OstrelColor::inkSecondary(),
                                       OstrelColor::fill(), QColor(Qt::white),           QColor(25, 21, 14)};
    return surface;
}

} // namespace ostrel
