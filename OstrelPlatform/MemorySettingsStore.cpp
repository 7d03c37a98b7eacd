#include "OstrelPlatform/MemorySettingsStore.h"

#include <mutex>

namespace ostrel {

MemorySettingsStore::MemorySettingsStore(SettingsDictionary initial)
    : values_(std::make_move_iterator(initial.begin()), std::make_move_iterator(initial.end()))
{
}

std::optional<SettingsValue> MemorySettingsStore::value(std::string_view key) const
{
    std::lock_guard lock(valuesLock_);
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void MemorySettingsStore::setValue(std::string_view key, SettingsValue value)
{
    {
        std::unique_lock lock(valuesLock_);
        const auto found = values_.find(key);
        if (found != values_.end()) {
            if (found->second == value)
                return;
            found->second = std::move(value);
        } else {
            values_.emplace(std::string(key), std::move(value));
        }
    }
    notifyChanged(std::string(key));
}

void MemorySettingsStore::remove(std::string_view key)
{
    {
        std::unique_lock lock(valuesLock_);
        const auto found = values_.find(key);
        if (found == values_.end())
            return;
        values_.erase(found);
    }
    notifyChanged(std::string(key));
}

std::vector<std::string> MemorySettingsStore::keys() const
{
    std::lock_guard lock(valuesLock_);
    std::vector<std::string> result;
    result.reserve(values_.size());
    for (const auto &entry : values_)
        result.push_back(entry.first);
    return result;
}

} // namespace ostrel
