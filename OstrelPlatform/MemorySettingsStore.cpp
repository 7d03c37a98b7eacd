/*
 * Puts one mutex around a SettingsValueMap and announces real changes. A write updates the map
 * under valuesLock_, and only if the map reports a change is notifyChanged called with the key.
 */
#include "OstrelPlatform/MemorySettingsStore.h"

#include <mutex>

namespace ostrel {

MemorySettingsStore::MemorySettingsStore(SettingsDictionary initial) : values_(std::move(initial)) {}

std::optional<SettingsValue> MemorySettingsStore::value(std::string_view key) const
{
    std::lock_guard lock(valuesLock_);
    return values_.find(key);
}

void MemorySettingsStore::setValue(std::string_view key, SettingsValue value)
{
    {
        std::lock_guard lock(valuesLock_);
        if (!values_.assign(key, std::move(value)))
            return;
    }
    // Called after the lock is released, so code reached from here can read this store without
    // deadlocking on the non-recursive mutex.
    notifyChanged(std::string(key));
}

void MemorySettingsStore::remove(std::string_view key)
{
    {
        std::lock_guard lock(valuesLock_);
        if (!values_.erase(key))
            return;
    }
    notifyChanged(std::string(key));
}

std::vector<std::string> MemorySettingsStore::keys() const
{
    std::lock_guard lock(valuesLock_);
    return values_.keys();
}

} // namespace ostrel
