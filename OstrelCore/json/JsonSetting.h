#pragma once
// Values kept in a settings store as the bytes of their JSON form (the way records are shared through
// the application group's suite).
//
// readJsonSetting: none when the key is missing, holds another kind or does not decode; a value that
// does not decode is logged at debug level under `area`. writeJsonSetting: a value that cannot be
// encoded (a number that is not finite) is not stored and the old value stays; that too is logged.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlatform/system/Log.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

template <typename T>
std::optional<T> readJsonSetting(const SettingsStore &store, SettingsKey key, std::string_view area)
{
    const std::optional<QByteArray> bytes = store.bytesValue(settingsKey(key));
    if (!bytes)
        return std::nullopt;
    try {
        return decodeJson<T>(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    } catch (const JsonError &error) {
        log::debug(area,
                   std::string("stored ") + std::string(settingsKey(key)) + " does not read: " + error.describe());
        return std::nullopt;
    }
}

template <typename T>
void writeJsonSetting(SettingsStore &store, SettingsKey key, const T &value, std::string_view area)
{
    try {
        store.setBytes(settingsKey(key), QByteArray::fromStdString(encodeJson(value)));
    } catch (const JsonError &error) {
        log::debug(area, std::string(settingsKey(key)) + " not stored: " + error.describe());
    }
}

} // namespace ostrel
