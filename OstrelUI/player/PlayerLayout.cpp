/*
 * Computes where the toolbar player's parts go and when the mini player turns wide, and settles
 * the detail line and the list rules. The functions keep no state; the QML singleton only converts
 * values and calls them.
 */
#include "OstrelUI/player/PlayerLayout.h"

#include "OstrelUI/environment/QmlValues.h"

#include <algorithm>

namespace ostrel {

namespace {
constexpr double trailingWithVolume = 100 + 8 + 4 + 36 + 4 + 36;
constexpr double trailingWithoutVolume = 36 + 4 + 36;
} // namespace

ToolbarPlayerLayout toolbarPlayerLayout(double width, bool hasVolume, bool hasSidebar)
{
    using L = ToolbarPlayerLayout;
    L layout;
    layout.trailingX = width - L::edge - (hasVolume ? trailingWithVolume : trailingWithoutVolume);
    layout.lead = hasSidebar ? L::leadBesideSidebar : L::leadBesideRail;
    layout.right = layout.trailingX - L::edge;
    const double centredX = (width - L::centredWidth) / 2;
    const double free = std::max(layout.right - layout.lead, 0.0);
    // Both edges must clear their neighbours. At width 1000 with volume and no sidebar, lead is
    // 148, right 780 and the display spans 280 to 720, so it is centred.
    const bool centred = layout.lead <= centredX && centredX + L::centredWidth <= layout.right;
    if (centred) {
        layout.displayX = centredX;
        layout.displayWidth = L::centredWidth;
    } else {
        // Narrow: centred in the window too while that leaves it wide enough, else all the free space.
        const double halfWidth = std::min(width / 2 - layout.lead, layout.right - width / 2);
        // The shorter side decides the width. At 800, min(252, 180) gives a display 360 wide from
        // 220; at 600, min(152, 80) gives only 160, so it fills 148 to 380 instead.
        const bool centredNarrow = 2 * halfWidth >= L::narrowCentredMinimum;
        layout.displayX = centredNarrow ? width / 2 - halfWidth : layout.lead;
        layout.displayWidth = centredNarrow ? 2 * halfWidth : std::max(free, 1.0);
        layout.isNarrow = true;
    }
    return layout;
}

bool miniPlayerIsWide(double width, bool hasVolume, bool isCompactOnly)
{
    // The limit itself already counts as wide.
    return !isCompactOnly && width >= (hasVolume ? 756 : 640);
}

double miniPlayerMaxWidth(bool hasVolume)
{
    return hasVolume ? 920 : 800;
}

std::optional<QString> toolbarDetailText(const std::optional<QString> &playerName, const std::optional<QString> &detail)
{
    if (playerName && detail)
        return *playerName + QStringLiteral(" \u00B7 ") + *detail;
    if (playerName)
        return playerName;
    return detail;
}

double playOnFadedOpacity(bool faded)
{
    return faded ? 0.36 : 1;
}

bool playOnPlayerRowHasRule(int index, int count, bool showsAirPlay, bool followedBySwitch)
{
    // Indices start at 0: of three rows, row 2 needs something after it to get a rule.
    return index < count - 1 || showsAirPlay || followedBySwitch;
}

bool playOnSwitchHasRule(int index, int count, bool showsAirPlay)
{
    return index < count - 1 || showsAirPlay;
}

QVariant OstrelPlayerLayout::detailText(const QVariant &playerName, const QVariant &detail) const
{
    const auto optionalText = [](const QVariant &value) {
        const QVariant plain = plainValue(value);
        return plain.isValid() ? std::optional(plain.toString()) : std::nullopt;
    };
    const auto text = toolbarDetailText(optionalText(playerName), optionalText(detail));
    // An invalid QVariant reaches QML as undefined.
    return text ? QVariant(*text) : QVariant();
}

} // namespace ostrel
