#pragma once
// AppShortcuts: the nine ready-made shortcuts of the application, in their fixed order, each binding
// spoken phrases, a short title and a symbol to one command. The list is built from literals on
// every request and needs nothing of the running application (no account, no settings, no session).
//
// Phrase notation: {applicationName} stands for the application's name, {item} for a library item
// (a playlist, album or artist: the values offered are the suggested items) and {station} for one of
// the three stations. `command` is the ostrel-ctl command that runs the shortcut; the parameterised
// ones take their value after it.
//
// When the values behind {item} change (a session was built, or its playlists changed), the D-Bus
// commands object sends ShortcutParametersChanged so that launchers read them again.
#include "OstrelCore/json/Json.h"

#include <string>
#include <vector>

namespace ostrel {

struct AppShortcut {
    std::string intent;
    std::vector<std::string> phrases; // the first is the main one
    std::string shortTitle;
    std::string systemImage;
    std::string command;

    bool operator==(const AppShortcut &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("intent", &AppShortcut::intent), jsonField("phrases", &AppShortcut::phrases),
                          jsonField("shortTitle", &AppShortcut::shortTitle),
                          jsonField("systemImage", &AppShortcut::systemImage),
                          jsonField("command", &AppShortcut::command)};
    }
};

std::vector<AppShortcut> appShortcuts();

} // namespace ostrel
