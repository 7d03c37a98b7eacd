#pragma once
// SessionTab: the five tabs of a signed-in window, in this order: home, library, search, downloads,
// settings. The raw value is the case name.
#include "OstrelCore/json/Json.h"

#include <array>

namespace ostrel {

enum class SessionTab { home, library, search, downloads, settings };

constexpr auto enumTable(SessionTab)
{
    return makeEnumTable<SessionTab>({{SessionTab::home, "home"},
                                      {SessionTab::library, "library"},
                                      {SessionTab::search, "search"},
                                      {SessionTab::downloads, "downloads"},
                                      {SessionTab::settings, "settings"}});
}

inline constexpr std::array allSessionTabs{SessionTab::home, SessionTab::library, SessionTab::search,
                                           SessionTab::downloads, SessionTab::settings};

} // namespace ostrel
