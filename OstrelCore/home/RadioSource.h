/*
 * Stores one of three radio origins in a variant and gives checked access to its payload. A value
 * is made by the static builder of its case, then read by switching on kind() or by asking an
 * accessor, which returns null when another case is held. Equality compares both the case and the
 * payload.
 */
#pragma once
// RadioSource: what a radio plays from: a seed item, a built-in station or a decade.
// JSON: {"seed": {"_0": <MixSeed>}}, {"station": {"_0": "deepCuts"}}, {"decade": {"_0": {"start": 1990}}}.
#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/home/Station.h"
#include "OstrelCore/values/Decade.h"

#include <array>
#include <variant>

namespace ostrel {

struct RadioSource {
    struct Seed {
        MixSeed _0;
        bool operator==(const Seed &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Seed::_0)}; }
    };
    // The suffix keeps the enum Station visible inside RadioSource; a nested struct of the same
    // name would hide it.
    struct StationCase {
        Station _0 = Station::library;
        bool operator==(const StationCase &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &StationCase::_0)}; }
    };
    struct DecadeCase {
        Decade _0;
        bool operator==(const DecadeCase &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &DecadeCase::_0)}; }
    };

    // The order must match the variant's alternatives, because kind() casts the variant's index:
    // DecadeCase is at index 2, and so is Kind::decade. The names below follow the same order.
    enum class Kind { seed, station, decade };
    static constexpr std::array caseNames{"seed", "station", "decade"};
    std::variant<Seed, StationCase, DecadeCase> value;

    static RadioSource seed(MixSeed seed) { return RadioSource{Seed{std::move(seed)}}; }
    static RadioSource station(Station station) { return RadioSource{StationCase{station}}; }
    static RadioSource decade(Decade decade) { return RadioSource{DecadeCase{decade}}; }

    Kind kind() const { return Kind(value.index()); }
    // The payload of the case, none for another case.
    const MixSeed *seedValue() const
    {
        // The returned pointer refers into this object, so it must not be used after the source is
        // reassigned or destroyed.
        const auto *c = std::get_if<Seed>(&value);
        return c ? &c->_0 : nullptr;
    }
    const Station *stationValue() const
    {
        const auto *c = std::get_if<StationCase>(&value);
        return c ? &c->_0 : nullptr;
    }
    const Decade *decadeValue() const
    {
        const auto *c = std::get_if<DecadeCase>(&value);
        return c ? &c->_0 : nullptr;
    }

    bool operator==(const RadioSource &) const = default;
};

} // namespace ostrel
