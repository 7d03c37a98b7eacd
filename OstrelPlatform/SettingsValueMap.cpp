/*
 * Holds settings by text key and tells the caller whether a write changed anything, which
 * MemorySettingsStore uses to decide whether to notify. It takes no lock, so threads sharing a map
 * need one outside it.
 */
#include "OstrelPlatform/SettingsValueMap.h"

#include <iterator>

namespace ostrel {

// The values are moved, but map keys are const, so they are still copied.
SettingsValueMap::SettingsValueMap(SettingsDictionary initial)
    : values_(std::make_move_iterator(initial.begin()), std::make_move_iterator(initial.end()))
{
}

std::optional<SettingsValue> SettingsValueMap::find(std::string_view key) const
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

bool SettingsValueMap::assign(std::string_view key, SettingsValue value)
{
    const auto found = values_.find(key);
    if (found == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        return true;
    }
    // Kinds are kept apart, so replacing integer 1 with double 1.0 is a change. NaN equals
    // nothing, so storing it again also counts as one.
    if (found->second == value)
        return false;
    found->second = std::move(value);
    return true;
}

bool SettingsValueMap::erase(std::string_view key)
{
    const auto found = values_.find(key);
    if (found == values_.end())
        return false;
    values_.erase(found);
    return true;
}

std::vector<std::string> SettingsValueMap::keys() const
{
    std::vector<std::string> result;
    result.reserve(values_.size());
    for (const auto &entry : values_)
        result.push_back(entry.first);
    return result;
}

} // namespace ostrel
