/*
 * Adds typed reads and change observers on top of the virtual value(). Each typed reader fetches a
 * copy and checks its kind, while implementations report changes through notifyChanged, which
 * calls the observers registered for that key.
 */
#include "OstrelPlatform/settings/SettingsStore.h"

#include <algorithm>

namespace ostrel {

namespace {
// The getter yields a pointer that is null when another kind is held, so an int read through
// asBool gives none. The result is a copy.
template <typename T, typename Getter>
std::optional<T> typed(const std::optional<SettingsValue> &value, Getter getter)
{
    if (!value)
        return std::nullopt;
    if (const T *held = (*value.*getter)())
        return *held;
    return std::nullopt;
}
} // namespace

std::optional<bool> SettingsStore::boolValue(std::string_view key) const
{
    return typed<bool>(value(key), &SettingsValue::asBool);
}

std::optional<int64_t> SettingsStore::intValue(std::string_view key) const
{
    return typed<int64_t>(value(key), &SettingsValue::asInt);
}

std::optional<double> SettingsStore::doubleValue(std::string_view key) const
{
    // Fetched once, so both kind checks see the same value even if another thread writes in
    // between.
    const std::optional<SettingsValue> stored = value(key);
    if (stored && stored->isInt()) // a whole number written where a real one is read ("fadeSeconds": 8)
        return static_cast<double>(*stored->asInt());
    return typed<double>(stored, &SettingsValue::asDouble);
}

std::optional<std::string> SettingsStore::stringValue(std::string_view key) const
{
    return typed<std::string>(value(key), &SettingsValue::asString);
}

std::optional<QByteArray> SettingsStore::bytesValue(std::string_view key) const
{
    return typed<QByteArray>(value(key), &SettingsValue::asBytes);
}

std::optional<SettingsArray> SettingsStore::arrayValue(std::string_view key) const
{
    return typed<SettingsArray>(value(key), &SettingsValue::asArray);
}

std::optional<SettingsDictionary> SettingsStore::dictionaryValue(std::string_view key) const
{
    return typed<SettingsDictionary>(value(key), &SettingsValue::asDictionary);
}

SettingsStore::ObserverID SettingsStore::observe(std::string key, Observer fn)
{
    std::lock_guard lock(m_observersLock);
    // Ids count up and are not reused, so a stale id cannot remove someone else's registration.
    const ObserverID id = m_nextObserverID++;
    m_observers.push_back({id, std::move(key), std::move(fn)});
    return id;
}

void SettingsStore::unobserve(ObserverID id)
{
    std::lock_guard lock(m_observersLock);
    std::erase_if(m_observers, [id](const Registration &r) { return r.id == id; });
}

void SettingsStore::notifyChanged(const std::string &key)
{
    // Copy the matching observers so none is called with the lock held (an observer may observe,
    // unobserve or write).
    std::vector<Observer> toCall;
    {
        std::lock_guard lock(m_observersLock);
        for (const Registration &r : m_observers) {
            if (r.key == key)
                toCall.push_back(r.fn);
        }
    }
    // Works on the copies, so an observer removed during this round may still be called once more.
    for (const Observer &fn : toCall)
        fn(key);
}

} // namespace ostrel
