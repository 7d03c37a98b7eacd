/*
 * Holds settings in a sorted map and tells the caller, through the result of each changing call,
 * whether the stored content really changed.
 */
#include "OstrelPlatform/settings/SettingsValueMap.h"

#include <iterator>

namespace ostrel {

// The two map types differ in their comparator, so the entries are moved over one by one; keys are
// const inside a map and are therefore copied.
SettingsValueMap::SettingsValueMap(SettingsDictionary initial)
    : m_values(std::make_move_iterator(initial.begin()), std::make_move_iterator(initial.end()))
{}

std::optional<SettingsValue> SettingsValueMap::find(std::string_view key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

bool SettingsValueMap::assign(std::string_view key, SettingsValue value)
{
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        m_values.emplace(std::string(key), std::move(value));
        return true;
    }
    // The kind counts too: integer 1 over double 1.0 is a change, and so is NaN over NaN, which
    // never compares equal.
    if (found->second == value)
        return false;
    found->second = std::move(value);
    return true;
}

bool SettingsValueMap::erase(std::string_view key)
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return false;
    m_values.erase(found);
    return true;
}

std::vector<std::string> SettingsValueMap::keys() const
{
    std::vector<std::string> result;
    result.reserve(m_values.size());
    for (const auto &entry : m_values)
        result.push_back(entry.first);
    return result;
}

} // namespace ostrel
