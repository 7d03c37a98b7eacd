#pragma once
// ArtworkPalette: the colours sampled from one cover image, and the cover's overall colour. The artwork
// sampler computes it and stores it as JSON beside the cached image; the colour wash, the home mix
// cards and several screens tint themselves with it.
//
// Components are fractions from 0 to 1 as the sampler makes them; nothing here checks or clamps them.
// Equality compares numbers by value (0 equals -0); hashing feeds each component's bit pattern, with
// either zero fed as +0, so equal values hash alike.
// JSON form: {"colours": [{"red":…, "green":…, "blue":…}, …], "base": {…}}; all members required.
#include "OstrelCore/json/Json.h"

#include <vector>

namespace ostrel {

struct ArtworkPalette {
    struct Colour {
        double red = 0;
        double green = 0;
        double blue = 0;

        // A colour from 8-bit channel values (each divided by 255).
        static constexpr Colour fromBytes(int red, int green, int blue)
        {
            return Colour{red / 255.0, green / 255.0, blue / 255.0};
        }

        bool operator==(const Colour &) const = default;
        static constexpr auto fields()
        {
            return std::tuple{jsonField("red", &Colour::red), jsonField("green", &Colour::green),
                              jsonField("blue", &Colour::blue)};
        }
    };

    std::vector<Colour> colours; // in the sampler's order
    Colour base;

    // The palette used when a cover has none: colours 20/81/68, 88/67/51, 96/64/51, base 48/41/31.
    static ArtworkPalette fallback();

    bool operator==(const ArtworkPalette &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("colours", &ArtworkPalette::colours), jsonField("base", &ArtworkPalette::base)};
    }
};

} // namespace ostrel
