/*
 * Loads and saves the play-on settings, and keeps this device's ID and the accounts' server IDs in
 * the same store. load and save handle the three settings together, while the ID functions go to
 * the store on each call and cache nothing. The server IDs form one stored map, so a lookup
 * decodes all of it and a change rewrites all of it.
 */
#include "OstrelCore/link/RemoteSettings.h"

#include "OstrelCore/json/Json.h"
#include "OstrelCore/json/JsonSetting.h"
#include "OstrelCore/json/UuidText.h"
#include "OstrelCore/library/NameRules.h"
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/SettingsStore.h"

namespace ostrel {

RemoteSettings RemoteSettings::load(const SettingsStore &store)
{
    RemoteSettings settings;
    settings.available = store.boolValue(settingsKey(SettingsKey::remoteAvailable)).value_or(false);
    settings.customName = store.stringValue(settingsKey(SettingsKey::remotePlayerName));
    settings.speakerMode = store.boolValue(settingsKey(SettingsKey::remoteSpeakerMode)).value_or(false);
    return settings;
}

void RemoteSettings::save(SettingsStore &store) const
{
    store.setBool(settingsKey(SettingsKey::remoteAvailable), available);
    // Removing the key lets a later load give back an absent name instead of an old one.
    if (customName)
        store.setString(settingsKey(SettingsKey::remotePlayerName), *customName);
    else
        store.remove(settingsKey(SettingsKey::remotePlayerName));
    store.setBool(settingsKey(SettingsKey::remoteSpeakerMode), speakerMode);
}

std::string RemoteSettings::playerName(std::string_view fallback) const
{
    if (customName) {
        std::string trimmed = trimmedWhitespaceAndNewlines(*customName);
        if (!trimmed.empty())
            return trimmed;
    }
    return std::string(fallback);
}

QUuid RemoteSettings::deviceID(SettingsStore &store)
{
    const std::string_view key = settingsKey(SettingsKey::remoteDeviceID);
    if (const std::optional<std::string> stored = store.stringValue(key)) {
        // Text that does not parse falls through, and the new ID below overwrites it under the
        // same key.
        if (const std::optional<QUuid> id = parseUuidText(*stored))
            return *id;
    }
    const QUuid id = QUuid::createUuid();
    store.setString(key, uuidText(id));
    return id;
}

std::map<std::string, std::string> RemoteSettings::serverIDs(const SettingsStore &store)
{
    return readJsonSetting<std::map<std::string, std::string>>(store, SettingsKey::remoteServerIDs, "remote")
        .value_or(std::map<std::string, std::string>{});
}

std::optional<std::string> RemoteSettings::serverID(const SettingsStore &store, std::string_view accountKey)
{
    const std::map<std::string, std::string> ids = serverIDs(store);
    const auto found = ids.find(std::string(accountKey));
    if (found == ids.end())
        return std::nullopt;
    return found->second;
}

void RemoteSettings::setServerID(SettingsStore &store, const std::string &serverID, const std::string &accountKey)
{
    // The change is a read, an edit and a write of the whole map. Writing on the main thread keeps
    // two changes from overwriting each other's entries.
    std::map<std::string, std::string> ids = serverIDs(store);
    ids[accountKey] = serverID;
    writeJsonSetting(store, SettingsKey::remoteServerIDs, ids, "remote");
}

} // namespace ostrel
