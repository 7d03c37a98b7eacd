#pragma once
// A typed key-value store for user settings, one per suite (the application group's suite is
// "group.dev.tolvane.ostrel"). Values keep their kind (SettingsValue); a key stored with one kind reads
// as missing through the typed reader of another kind (a bool is not an int, a double is not an int),
// with one exception: a whole number reads as a real number through doubleValue.
//
// Threads: every member may be called from any thread. Reads take a short lock and never wait for
// disk. Observers are called on the thread that made the change, after the change is visible to
// readers and with no lock held; an observer may read or write the store.
#include "OstrelPlatform/settings/SettingsValue.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class SettingsStore {
public:
    // Called with the key whose value changed or was removed.
    using Observer = std::function<void(const std::string &key)>;
    using ObserverID = uint64_t;

    virtual ~SettingsStore() = default;

    // The value stored under key, or none.
    virtual std::optional<SettingsValue> value(std::string_view key) const = 0;
    // Stores value under key (replacing any value of any kind). Storing an equal value notifies no one.
    virtual void setValue(std::string_view key, SettingsValue value) = 0;
    // Removes the key; removing a missing key does nothing.
    virtual void remove(std::string_view key) = 0;
    // Every stored key, in ascending byte order.
    virtual std::vector<std::string> keys() const = 0;

    bool contains(std::string_view key) const { return value(key).has_value(); }

    // Typed reads: none when the key is missing or holds another kind, except that doubleValue reads a
    // whole number as that number (8 reads as 8.0).
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<int64_t> intValue(std::string_view key) const;
    std::optional<double> doubleValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<QByteArray> bytesValue(std::string_view key) const;
    std::optional<SettingsArray> arrayValue(std::string_view key) const;
    std::optional<SettingsDictionary> dictionaryValue(std::string_view key) const;

    // Typed writes (the same as setValue with a value of that kind).
    void setBool(std::string_view key, bool value) { setValue(key, SettingsValue(value)); }
    void setInt(std::string_view key, int64_t value) { setValue(key, SettingsValue(value)); }
    void setDouble(std::string_view key, double value) { setValue(key, SettingsValue(value)); }
    void setString(std::string_view key, std::string value) { setValue(key, SettingsValue(std::move(value))); }
    void setBytes(std::string_view key, QByteArray value) { setValue(key, SettingsValue(std::move(value))); }
    void setArray(std::string_view key, SettingsArray value) { setValue(key, SettingsValue(std::move(value))); }
    void setDictionary(std::string_view key, SettingsDictionary value)
    {
        setValue(key, SettingsValue(std::move(value)));
    }

    // Calls fn after every change of key (set to a different value, or removed). Returns an id for
    // unobserve. Observers of a key are called in the order they were added.
    ObserverID observe(std::string key, Observer fn);
    void unobserve(ObserverID id);

protected:
    // Implementations call this after a change of key is visible, with no lock of theirs held.
    void notifyChanged(const std::string &key);

private:
    struct Registration {
        ObserverID id;
        std::string key;
        Observer fn;
    };
    mutable std::mutex m_observersLock; // guards m_observers and m_nextObserverID
    std::vector<Registration> m_observers;
    ObserverID m_nextObserverID = 1;
};

} // namespace ostrel
