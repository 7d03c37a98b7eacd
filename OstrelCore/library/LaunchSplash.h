#pragma once
// LaunchSplash: whether a launch deserves the brand mark's launch animation, and when a running
// animation may finish. Also names what opened the application. Pure functions; any thread.
#include <cstdint>

namespace ostrel::LaunchSplash {

// What brought the application up, in declaration order. No raw texts, no JSON form.
enum class Opener : uint8_t { person, widget, intent, url, remotePlayer };

// The facts about one launch.
struct Launch {
    bool isColdStart = false;  // the process has just started, not come back from the background
    bool isForeground = false; // the application is in front
    Opener opener = Opener::person;
    bool isPlaying = false; // audio is already playing
    bool isMac = false;     // the desktop application (as opposed to the phone)

    friend bool operator==(const Launch &, const Launch &) = default;
};

inline constexpr double minimumSeconds = 0.8;
inline constexpr double settleMarginSeconds = 0.3;
inline constexpr double maximumSeconds = 2.5;

// True only for a cold start in the foreground opened by a person, with nothing playing, on the phone.
// The desktop application does not ask this rule; the window root decides for itself.
bool shouldShow(const Launch &launch);

// Whether the animation may finish now: always from 2.5 s on; otherwise never while the page is not
// ready or before `minimumSeconds`; then at once when the palette is ready, else from
// `minimumSeconds` + 0.3 s on. The splash view passes 0.8 s as the minimum, 0.2 s with reduced motion.
bool canFinish(bool pageReady, bool paletteReady, double elapsedSeconds, double minimumSeconds);

} // namespace ostrel::LaunchSplash
