#pragma once
// OutputRoute: the device the sound currently goes to (its kind and, where the system gives one, its
// name), with the titles and symbols the Now Playing screens and the play-on chooser show.
// The audio engine's route observer reports it; the player keeps it. No JSON form.
#include "OstrelCore/json/Json.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct OutputRoute {
    // Raw value = case name, in declaration order.
    enum class Kind : uint8_t { builtIn, airPlay, bluetooth, headphones, usb, hdmi, carPlay, other };
    friend constexpr auto enumTable(Kind)
    {
        return makeEnumTable<Kind>({{Kind::builtIn, "builtIn"},
                                    {Kind::airPlay, "airPlay"},
                                    {Kind::bluetooth, "bluetooth"},
                                    {Kind::headphones, "headphones"},
                                    {Kind::usb, "usb"},
                                    {Kind::hdmi, "hdmi"},
                                    {Kind::carPlay, "carPlay"},
                                    {Kind::other, "other"}});
    }
    static std::string_view rawValue(Kind kind) { return ostrel::rawValue(kind); }
    // Exact match only.
    static std::optional<Kind> kindFromRawValue(std::string_view text) { return fromRawValue<Kind>(text); }

    Kind kind = Kind::builtIn;
    std::optional<std::string> name; // as the system gives it; an empty text counts as no name for titles

    // The text that names the route: "This device" for builtIn; the name (else "This device") for
    // other; otherwise the kind's title, followed by " · " and the name when the name differs from the
    // title ignoring letter case.
    std::string title() const;

    // The symbol (an icon name of the shared name table) and whether the route is shown as active.
    struct Symbol {
        std::string name;
        bool isActive = false;
        friend bool operator==(const Symbol &, const Symbol &) = default;
    };
    static Symbol symbolName(const std::optional<OutputRoute> &route, bool playsOnAnotherPlayer);

    // "This device" when playback goes to another player or there is no route, else the route's title.
    static std::string displayTitle(const std::optional<OutputRoute> &route, bool playsOnAnotherPlayer);

    // The title of a kind ("AirPlay", "USB", ...; "This device" for builtIn and other).
    static std::string_view kindTitle(Kind kind);

    friend bool operator==(const OutputRoute &, const OutputRoute &) = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::OutputRoute> {
    std::size_t operator()(const ostrel::OutputRoute &route) const noexcept
    {
        std::size_t h = std::hash<std::string_view>()(ostrel::OutputRoute::rawValue(route.kind));
        h = h * 1000003u ^ (route.name ? 1u : 0u);
        if (route.name)
            h = h * 1000003u ^ std::hash<std::string>()(*route.name);
        return h;
    }
};
