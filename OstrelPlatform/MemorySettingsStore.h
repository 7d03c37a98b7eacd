#pragma once
// A settings store that lives in memory only, for tests and as a last resort. Thread-safe like every
// SettingsStore.
#include "OstrelPlatform/SettingsStore.h"
#include "OstrelPlatform/SettingsValueMap.h"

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
    mutable std::mutex valuesLock_; // guards values_
    SettingsValueMap values_;
};

} // namespace ostrel
