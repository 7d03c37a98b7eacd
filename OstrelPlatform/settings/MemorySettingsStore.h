#pragma once
// A settings store that lives in memory only, for tests and as a last resort. Thread-safe like every
// SettingsStore.
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlatform/settings/SettingsValueMap.h"

#include <mutex>

namespace ostrel {

class MemorySettingsStore final : public SettingsStore {
public:
    MemorySettingsStore() = default;
    explicit MemorySettingsStore(SettingsDictionary initial);

    std::optional<SettingsValue> value(std::string_view key) const override;
    void setValue(std::string_view key, SettingsValue value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

private:
    mutable std::mutex m_valuesLock; // guards m_values
    SettingsValueMap m_values;
};

} // namespace ostrel
