/*
 * Keeps watch link settings in the store passed to each call. Apart from the quality, which is
 * plain text, each setting is one JSON dictionary keyed by account, so changing one account means
 * reading the whole dictionary, editing the copy and writing it back. Playlist starts also pass
 * through mergingPlaylistStart, which bounds and orders the list before it is stored.
 */
#include "OstrelCore/watch/WatchSettings.h"

#include "OstrelCore/json/JsonSetting.h"
#include "OstrelCore/settings/SettingsKey.h"

#include <algorithm>
#include <map>

namespace ostrel {

namespace {

// Stored form of ServerBackoff. The strings in fields() are the saved JSON keys, so changing one
// would stop existing records from being read.
struct ServerBackoffRecord {
    Date until;
    double wait = 0;
    bool operator==(const ServerBackoffRecord &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("until", &ServerBackoffRecord::until),
                          jsonField("wait", &ServerBackoffRecord::wait)};
    }
};

// The per-account dictionary stored as JSON bytes under key; empty when missing, not bytes or unreadable.
template <typename V>
std::map<std::string, V> readDictionary(SettingsKey key, const SettingsStore &defaults)
{
    return readJsonSetting<std::map<std::string, V>>(defaults, key, "watch").value_or(std::map<std::string, V>{});
}

template <typename V>
void writeDictionary(SettingsKey key, const std::map<std::string, V> &dictionary, SettingsStore &defaults)
{
    writeJsonSetting(defaults, key, dictionary, "watch");
}

template <typename V>
std::optional<V> readEntry(SettingsKey key, const std::string &accountKey, const SettingsStore &defaults)
{
    auto dictionary = readDictionary<V>(key, defaults);
    const auto found = dictionary.find(accountKey);
    if (found == dictionary.end())
        return std::nullopt;
    // The dictionary is a local copy, so moving the entry out leaves the store untouched.
    return std::move(found->second);
}

template <typename V>
void writeEntry(SettingsKey key, const std::string &accountKey, V value, SettingsStore &defaults)
{
    // Read afresh before the change so that the other accounts' entries are written back with it.
    auto dictionary = readDictionary<V>(key, defaults);
    dictionary[accountKey] = std::move(value);
    writeDictionary(key, dictionary, defaults);
}

} // namespace

// Folds the existing starts and the new one through the same keep step, then sorts and trims. For
// example, A at 5 and B at 3 merged with a start of B at 7 give B at 7, then A at 5.
std::vector<PlaylistStart> mergingPlaylistStart(const std::vector<PlaylistStart> &existing, const ItemID &playlist,
                                                Date date)
{
    std::vector<PlaylistStart> kept; // in first-met order
    const auto keep = [&kept](const PlaylistStart &start) {
        const auto found = std::find_if(kept.begin(), kept.end(),
                                        [&](const PlaylistStart &k) { return k.playlist == start.playlist; });
        if (found == kept.end())
            kept.push_back(start);
        else if (start.date > found->date)
            found->date = start.date;
    };
    for (const auto &start : existing)
        keep(start);
    // Added last, so on equal dates the new playlist comes after those already kept.
    keep(PlaylistStart{playlist, date});
    // Sorting must come before the trim, so that the oldest starts are the ones dropped; a new
    // start older than twenty others is therefore lost at once. A stable sort is needed to keep
    // first-met order between equal dates.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const PlaylistStart &a, const PlaylistStart &b) { return a.date > b.date; });
    if (kept.size() > playlistStartKeptCount)
        kept.resize(playlistStartKeptCount);
    return kept;
}

namespace WatchSettings {

std::vector<WatchPlaylistPick> playlists(const Account &account, const SettingsStore &defaults)
{
    return readEntry<std::vector<WatchPlaylistPick>>(SettingsKey::watchPlaylists, account.key(), defaults)
        .value_or(std::vector<WatchPlaylistPick>{});
}

void setPlaylists(const std::vector<WatchPlaylistPick> &picks, const Account &account, SettingsStore &defaults)
{
    auto dictionary = readDictionary<std::vector<WatchPlaylistPick>>(SettingsKey::watchPlaylists, defaults);
    // Erasing and storing an empty list read back the same, but erasing leaves no entry behind for
    // the account.
    if (picks.empty())
        dictionary.erase(account.key());
    else
        dictionary[account.key()] = picks;
    writeDictionary(SettingsKey::watchPlaylists, dictionary, defaults);
}

Quality quality(const SettingsStore &defaults)
{
    if (const auto text = defaults.stringValue(settingsKey(SettingsKey::watchQuality))) {
        // Text that matches no Quality falls through to the same default as a missing value.
        if (const auto value = fromRawValue<Quality>(*text))
            return *value;
    }
    return Quality::high;
}

void setQuality(Quality quality, SettingsStore &defaults)
{
    defaults.setString(settingsKey(SettingsKey::watchQuality), std::string(rawValue(quality)));
}

std::optional<Date> lastSync(const Account &account, const SettingsStore &defaults)
{
    return readEntry<Date>(SettingsKey::watchLastSync, account.key(), defaults);
}

void setLastSync(Date date, const Account &account, SettingsStore &defaults)
{
    writeEntry(SettingsKey::watchLastSync, account.key(), date, defaults);
}

std::optional<ServerBackoff> serverBackoff(const Account &account, const SettingsStore &defaults)
{
    const auto record = readEntry<ServerBackoffRecord>(SettingsKey::watchServerBackoff, account.key(), defaults);
    if (!record)
        return std::nullopt;
    return ServerBackoff{record->until, record->wait};
}

void setServerBackoff(Date until, double waitSeconds, const Account &account, SettingsStore &defaults)
{
    // Replaces an earlier record even when that one ran longer; the two are not compared.
    writeEntry(SettingsKey::watchServerBackoff, account.key(), ServerBackoffRecord{until, waitSeconds}, defaults);
}

void clearServerBackoff(const Account &account, SettingsStore &defaults)
{
    auto dictionary = readDictionary<ServerBackoffRecord>(SettingsKey::watchServerBackoff, defaults);
    // An unreadable stored value also ends here, since it reads as an empty dictionary, and is
    // left as it was.
    if (dictionary.erase(account.key()) == 0)
        return;
    if (dictionary.empty())
        defaults.remove(settingsKey(SettingsKey::watchServerBackoff));
    else
        writeDictionary(SettingsKey::watchServerBackoff, dictionary, defaults);
}

std::vector<PlaylistStart> playlistStarts(const std::string &accountKey, const SettingsStore &defaults)
{
    return readEntry<std::vector<PlaylistStart>>(SettingsKey::watchPlaylistStarts, accountKey, defaults)
        .value_or(std::vector<PlaylistStart>{});
}

void recordPlaylistStart(const ItemID &playlist, Date date, const std::string &accountKey, SettingsStore &defaults)
{
    auto dictionary = readDictionary<std::vector<PlaylistStart>>(SettingsKey::watchPlaylistStarts, defaults);
    // For an account without starts, operator[] creates an empty list, so its first start takes
    // the same path as later ones. The merge returns a new vector, so assigning it over its own
    // input is fine.
    dictionary[accountKey] = mergingPlaylistStart(dictionary[accountKey], playlist, date);
    writeDictionary(SettingsKey::watchPlaylistStarts, dictionary, defaults);
}

} // namespace WatchSettings

} // namespace ostrel
