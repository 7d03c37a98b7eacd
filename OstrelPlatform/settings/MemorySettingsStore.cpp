/*
 * Keeps settings in a map guarded by one mutex, with no file behind it; writes that change
 * something are announced to observers.
 */
#include "OstrelPlatform/settings/MemorySettingsStore.h"

#include <mutex>

namespace ostrel {

MemorySettingsStore::MemorySettingsStore(SettingsDictionary initial) : m_values(std::move(initial)) {}

std::optional<SettingsValue> MemorySettingsStore::value(std::string_view key) const
{
    std::lock_guard lock(m_valuesLock);
    return m_values.find(key);
}

void MemorySettingsStore::setValue(std::string_view key, SettingsValue value)
{
    {
        std::lock_guard lock(m_valuesLock);
        // An unchanged value returns here, so observers are not called.
        if (!m_values.assign(key, std::move(value)))
            return;
    }
    // The lock is released first because an observer may call back into this store.
    notifyChanged(std::string(key));
}

void MemorySettingsStore::remove(std::string_view key)
{
    {
        std::lock_guard lock(m_valuesLock);
        if (!m_values.erase(key))
            return;
    }
    notifyChanged(std::string(key));
}

std::vector<std::string> MemorySettingsStore::keys() const
{
    std::lock_guard lock(m_valuesLock);
    return m_values.keys();
}

} // namespace ostrel
