#pragma once
// WatchSettings: what the ends of the watch link remember between launches, kept in the settings store
// of the application group. Stateless: every operation takes the store.
//
//   watchPlaylists       bytes: JSON {account key: [WatchPlaylistPick]}   per account, reads as no picks
//   watchQuality         text: a Quality raw value                        all accounts, reads as high
//   watchLastSync        bytes: JSON {account key: date}                  per account, reads as none
//   watchServerBackoff   bytes: JSON {account key: {"until", "wait"}}     per account, reads as none
//   watchPlaylistStarts  bytes: JSON {account key: [PlaylistStart]}       per account, reads as none
//
// A missing value, a value of another kind, or bytes that do not decode read as empty and are replaced
// whole by the next write of that key (other accounts' entries survive a write only when the stored
// dictionary could be read). No operation reports an error; a write whose value cannot be encoded (a
// date that is not finite) writes nothing and is logged at debug level. Main thread only: a write reads
// the whole dictionary and writes it back.
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/PlaylistStart.h"
#include "OstrelCore/watch/WatchPlaylistPick.h"
#include "OstrelPlatform/settings/SettingsStore.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// At most this many playlist starts are kept per account.
inline constexpr std::size_t playlistStartKeptCount = 20;

// The existing starts and a new one merged: one start per playlist (a later start replaces a kept one
// only when strictly later), newest first (equal dates keep first-met order), at most 20.
std::vector<PlaylistStart> mergingPlaylistStart(const std::vector<PlaylistStart> &existing, const ItemID &playlist,
                                                Date date);

struct ServerBackoff {
    Date until;
    double waitSeconds = 0;
    bool operator==(const ServerBackoff &) const = default;
};

namespace WatchSettings {

std::vector<WatchPlaylistPick> playlists(const Account &account, const SettingsStore &defaults);
// An empty list removes the account's entry (the dictionary is still written).
void setPlaylists(const std::vector<WatchPlaylistPick> &picks, const Account &account, SettingsStore &defaults);

Quality quality(const SettingsStore &defaults);
void setQuality(Quality quality, SettingsStore &defaults);

std::optional<Date> lastSync(const Account &account, const SettingsStore &defaults);
void setLastSync(Date date, const Account &account, SettingsStore &defaults);

// The stored record, whether or not `until` has passed.
std::optional<ServerBackoff> serverBackoff(const Account &account, const SettingsStore &defaults);
void setServerBackoff(Date until, double waitSeconds, const Account &account, SettingsStore &defaults);
// Writes nothing when the account has no record; removes the key when no record is left.
void clearServerBackoff(const Account &account, SettingsStore &defaults);

// Newest first.
std::vector<PlaylistStart> playlistStarts(const std::string &accountKey, const SettingsStore &defaults);
void recordPlaylistStart(const ItemID &playlist, Date date, const std::string &accountKey, SettingsStore &defaults);

} // namespace WatchSettings

} // namespace ostrel
