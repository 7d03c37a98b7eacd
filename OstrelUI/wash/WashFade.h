#pragma once
// WashFade: the wash's cross-fade between palettes. Each change of palette cuts a running fade short
// at its target, counts a new generation and fades the new palette in from 0; a fade's completion
// only takes effect while its generation is still the latest, so an earlier completion does nothing.
// Pure state; the wash item runs the animation and reports completions.
#include "OstrelCore/library/ArtworkPalette.h"

#include <cstdint>
#include <optional>

namespace ostrel {

class WashFade {
public:
    explicit WashFade(std::optional<ArtworkPalette> initial = std::nullopt) : m_shown(std::move(initial)) {}

    // The palette changed to `palette`: returns the generation its fade completes under.
    int64_t change(std::optional<ArtworkPalette> palette);
    // The fade of `generation` finished; ignored unless it is the latest.
    void complete(int64_t generation);
    void setIncomingOpacity(double opacity) { m_incomingOpacity = opacity; }

    const std::optional<ArtworkPalette> &shown() const { return m_shown; }
    const std::optional<ArtworkPalette> &incoming() const { return m_incoming; }
    double incomingOpacity() const { return m_incomingOpacity; }
    int64_t generation() const { return m_generation; }
    // Whether the top layer is drawn while the wash is asked to show `palette`.
    bool hasTopLayer(const std::optional<ArtworkPalette> &palette) const
    {
        return m_incoming.has_value() || palette != m_shown;
    }

private:
    std::optional<ArtworkPalette> m_shown;
    std::optional<ArtworkPalette> m_incoming;
    double m_incomingOpacity = 0;
    int64_t m_generation = 0;
};

} // namespace ostrel
