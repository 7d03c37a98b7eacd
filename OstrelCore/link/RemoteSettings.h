#pragma once
// RemoteSettings: the play-on settings of this device (offered as a player or not, under which name,
// in speaker mode), and the two remembered play-on values beside them: this device's player id and
// the server id of each signed-in account.
//
// Everything reads and writes the given settings store and never fails: a missing key, or one
// holding another kind of value, reads as the default. Stored in the keys remoteAvailable (bool),
// remotePlayerName (text; removed when there is no name), remoteSpeakerMode (bool), remoteDeviceID
// (upper-case UUID text) and remoteServerIDs (bytes of a JSON object: account key -> server id).
// Any thread, like the store; the callers that write do so on the main thread.
#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class SettingsStore;

struct RemoteSettings {
    bool available = false;                // offered to other copies of the application as a player
    std::optional<std::string> customName; // the player name the user typed, stored as typed
    bool speakerMode = false;              // a dedicated speaker while offered as a player

    friend bool operator==(const RemoteSettings &, const RemoteSettings &) = default;

    static RemoteSettings load(const SettingsStore &store);
    // Writes all three keys; an absent name removes remotePlayerName.
    void save(SettingsStore &store) const;

    // customName trimmed of white space and line breaks when that leaves text, else the fallback
    // (the computer's name).
    std::string playerName(std::string_view fallback) const;
    bool isSpeakerActive() const { return available && speakerMode; }

    // This device's play-on id: the UUID stored under remoteDeviceID; when missing or not a UUID, a
    // new random one is stored (upper-case text) and returned. Later calls return the stored one.
    // Called on the main thread (two first calls racing on different threads could each make one).
    static QUuid deviceID(SettingsStore &store);

    // The remembered server ids by account key; empty when the key is missing or does not decode.
    static std::map<std::string, std::string> serverIDs(const SettingsStore &store);
    static std::optional<std::string> serverID(const SettingsStore &store, std::string_view accountKey);
    // Remembers serverID for accountKey, keeping the other accounts' entries (a corrupt map is
    // replaced by one holding only the new entry). When the map cannot be encoded nothing is stored.
    static void setServerID(SettingsStore &store, const std::string &serverID, const std::string &accountKey);
};

} // namespace ostrel
