/*
 * Turns an output route into the text and the icon name shown for it. title() and displayTitle()
 * take their fixed texts from kindTitle() and the shared "This device" constant, while
 * symbolName() takes its icons from kindSymbol(). Nothing is cached or changed, so the results
 * depend only on the route and the flag passed in.
 */
#include "OstrelCore/playback/OutputRoute.h"

#include <QString>

namespace ostrel {
namespace {

constexpr std::string_view thisDevice = "This device";

// The return after the switch covers a value outside the enumeration. A new kind needs a case here
// and in kindTitle(), or it gets the fallback.
std::string_view kindSymbol(OutputRoute::Kind kind)
{
    using Kind = OutputRoute::Kind;
    switch (kind) {
    case Kind::builtIn:
        return "airplayaudio";
    case Kind::airPlay:
        return "airplayaudio";
    case Kind::bluetooth:
        return "headphones";
    case Kind::headphones:
        return "headphones";
    case Kind::usb:
        return "hifispeaker";
    case Kind::hdmi:
        return "tv";
    case Kind::carPlay:
        return "car";
    case Kind::other:
        return "hifispeaker";
    }
    return "hifispeaker";
}

} // namespace

std::string_view OutputRoute::kindTitle(Kind kind)
{
    switch (kind) {
    case Kind::builtIn:
        return thisDevice;
    case Kind::airPlay:
        return "AirPlay";
    case Kind::bluetooth:
        return "Bluetooth";
    case Kind::headphones:
        return "Headphones";
    case Kind::usb:
        return "USB";
    case Kind::hdmi:
        return "HDMI";
    case Kind::carPlay:
        return "CarPlay";
    case Kind::other:
        return thisDevice;
    }
    return thisDevice;
}

std::string OutputRoute::title() const
{
    const bool hasName = name && !name->empty();
    if (kind == Kind::builtIn)
        return std::string(thisDevice);
    if (kind == Kind::other)
        return hasName ? *name : std::string(thisDevice);
    const std::string_view titleText = kindTitle(kind);
    if (!hasName)
        return std::string(titleText);
    const QString nameText = QString::fromStdString(*name);
    const QString kindText = QString::fromUtf8(titleText.data(), static_cast<qsizetype>(titleText.size()));
    // Avoids saying the same thing twice: a Bluetooth route named "bluetooth" gives "Bluetooth",
    // while one named "Kitchen" gives "Bluetooth · Kitchen".
    if (nameText.compare(kindText, Qt::CaseInsensitive) == 0)
        return std::string(titleText);
    return std::string(titleText) + " \u00B7 " + *name;
}

OutputRoute::Symbol OutputRoute::symbolName(const std::optional<OutputRoute> &route, bool playsOnAnotherPlayer)
{
    if (playsOnAnotherPlayer)
        return {"airplayaudio", true};
    // The built-in and AirPlay routes share an icon, so only the active flag tells them apart.
    if (!route || route->kind == Kind::builtIn)
        return {"airplayaudio", false};
    return {std::string(kindSymbol(route->kind)), true};
}

std::string OutputRoute::displayTitle(const std::optional<OutputRoute> &route, bool playsOnAnotherPlayer)
{
    if (playsOnAnotherPlayer || !route)
        return std::string(thisDevice);
    // A built-in route, or an unnamed one of kind other, also ends up as "This device" through
    // title().
    return route->title();
}

} // namespace ostrel
