#pragma once
// Where music plays between a phone and its watch, and what moves it. No JSON forms.
//
// MusicPlace::applying(event, before):
//   watchStarted -> watch; startSentToPhone, watchQueueStopped -> phone;
//   phoneStateApplied: phone when the phone is reachable, plays and the watch does not; else unchanged.
#include <variant>

namespace ostrel {

// The device on which a playlist is to be started.
enum class PlaylistDestination { watch, phone };

struct MusicEvent {
    struct PhoneStateApplied {
        bool phonePlays = false;
        bool isReachable = false;
        bool watchPlays = false;
        bool operator==(const PhoneStateApplied &) const = default;
    };
    struct WatchStarted {
        bool operator==(const WatchStarted &) const = default;
    };
    struct StartSentToPhone {
        bool operator==(const StartSentToPhone &) const = default;
    };
    struct WatchQueueStopped {
        bool operator==(const WatchQueueStopped &) const = default;
    };
    enum class Kind { phoneStateApplied, watchStarted, startSentToPhone, watchQueueStopped };

    std::variant<PhoneStateApplied, WatchStarted, StartSentToPhone, WatchQueueStopped> value;
    Kind kind() const { return static_cast<Kind>(value.index()); }
    bool operator==(const MusicEvent &) const = default;
};

enum class MusicPlace { phone, watch };

MusicPlace applying(const MusicEvent &event, MusicPlace before);

} // namespace ostrel
