/*
 * Promotes the incoming palette to shown when its fade completes or another change interrupts it.
 */
#include "OstrelUI/wash/WashFade.h"

namespace ostrel {

int64_t WashFade::change(std::optional<ArtworkPalette> palette)
{
    if (m_incoming)
        m_shown = std::move(m_incoming);
    ++m_generation;
    m_incoming = std::move(palette);
    m_incomingOpacity = 0;
    return m_generation;
}

void WashFade::complete(int64_t generation)
{
    if (generation != m_generation)
        return;
    m_shown = std::move(m_incoming);
    // A moved-from optional still counts as holding a value, which would keep hasTopLayer() true.
    m_incoming.reset();
    m_incomingOpacity = 0;
}

} // namespace ostrel
