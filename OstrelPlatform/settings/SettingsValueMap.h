#pragma once
// The values of one settings store by key, with the rules every store shares: storing a value equal to
// the one held changes nothing, removing a missing key changes nothing, keys list in ascending byte
// order. Not synchronised: the owning store guards it with its own lock.
#include "OstrelPlatform/settings/SettingsValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class SettingsValueMap {
public:
    using Entries = std::map<std::string, SettingsValue, std::less<>>;

    SettingsValueMap() = default;
    explicit SettingsValueMap(SettingsDictionary initial);

    std::optional<SettingsValue> find(std::string_view key) const;
    // Stores value under key. False when an equal value was held already (nothing changed).
    bool assign(std::string_view key, SettingsValue value);
    // Removes key. False when it was not there.
    bool erase(std::string_view key);
    std::vector<std::string> keys() const;
    const Entries &entries() const { return m_values; }

private:
    Entries m_values;
};

} // namespace ostrel
