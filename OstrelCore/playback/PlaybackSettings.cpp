/*
 * Moves the playback choices between a settings store and a plain struct, and picks the quality
 * that fits a given use. Loading falls back to the struct's own member initialisers, so a default
 * is changed there and not here. The struct keeps no link to the store: a changed field is stored
 * only when save() runs.
 */
#include "OstrelCore/playback/PlaybackSettings.h"

#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/SettingsStore.h"

namespace ostrel {
namespace {

bool readBool(const SettingsStore &store, SettingsKey key, bool fallback)
{
    return store.boolValue(settingsKey(key)).value_or(fallback);
}

Quality readQuality(const SettingsStore &store, SettingsKey key, Quality fallback)
{
    const std::optional<std::string> text = store.stringValue(settingsKey(key));
    // Two ways lead to the fallback: no text under the key, and a text that names no Quality.
    if (!text)
        return fallback;
    return fromRawValue<Quality>(*text).value_or(fallback);
}

// A count added to cacheAheadChoices needs a case here too; without one it would be saved as
// chosen but load back as 3.
int64_t mappedCacheAhead(int64_t stored)
{
    switch (stored) {
    case 1:
        return 1;
    case 5:
        return 5;
    case 10:
        return 10;
    default:
        return 3;
    }
}

} // namespace

PlaybackSettings PlaybackSettings::load(const SettingsStore &store)
{
    const PlaybackSettings defaults;
    PlaybackSettings settings;
    settings.sweetFades = readBool(store, SettingsKey::sweetFades, defaults.sweetFades);
    settings.fadeSeconds = store.doubleValue(settingsKey(SettingsKey::fadeSeconds)).value_or(defaults.fadeSeconds);
    settings.gaplessWithinAlbums = readBool(store, SettingsKey::gaplessWithinAlbums, defaults.gaplessWithinAlbums);
    settings.levelling = readBool(store, SettingsKey::levelling, defaults.levelling);
    settings.autoplay = readBool(store, SettingsKey::autoplay, defaults.autoplay);
    settings.streamQualityWiFi = readQuality(store, SettingsKey::streamQualityWiFi, defaults.streamQualityWiFi);
    settings.streamQualityCellular =
        readQuality(store, SettingsKey::streamQualityCellular, defaults.streamQualityCellular);
    settings.downloadQuality = readQuality(store, SettingsKey::downloadQuality, defaults.downloadQuality);
    settings.downloadsOnCellular = readBool(store, SettingsKey::downloadsOnCellular, defaults.downloadsOnCellular);
    // A missing key skips the mapping and keeps the initialiser's value, which equals the
    // mapping's default branch; change both together.
    if (const std::optional<int64_t> stored = store.intValue(settingsKey(SettingsKey::cacheAhead)))
        settings.cacheAhead = mappedCacheAhead(*stored);
    return settings;
}

void PlaybackSettings::save(SettingsStore &store) const
{
    store.setBool(settingsKey(SettingsKey::sweetFades), sweetFades);
    store.setDouble(settingsKey(SettingsKey::fadeSeconds), fadeSeconds);
    store.setBool(settingsKey(SettingsKey::gaplessWithinAlbums), gaplessWithinAlbums);
    store.setBool(settingsKey(SettingsKey::levelling), levelling);
    store.setBool(settingsKey(SettingsKey::autoplay), autoplay);
    // Qualities are stored as raw text, so reordering the enum leaves saved choices intact, while
    // renaming a raw text makes them read as the default.
    store.setString(settingsKey(SettingsKey::streamQualityWiFi), std::string(rawValue(streamQualityWiFi)));
    store.setString(settingsKey(SettingsKey::streamQualityCellular), std::string(rawValue(streamQualityCellular)));
    store.setString(settingsKey(SettingsKey::downloadQuality), std::string(rawValue(downloadQuality)));
    store.setBool(settingsKey(SettingsKey::downloadsOnCellular), downloadsOnCellular);
    store.setInt(settingsKey(SettingsKey::cacheAhead), cacheAhead);
}

Quality PlaybackSettings::quality(const QualityUse &use) const
{
    // Any network kind but wifi takes the cellular quality, and any use but streaming takes the
    // download quality, so a new kind or use would fall in there silently.
    if (const auto *streaming = std::get_if<QualityUse::Streaming>(&use.value))
        return streaming->on == NetworkKind::wifi ? streamQualityWiFi : streamQualityCellular;
    return downloadQuality;
}

} // namespace ostrel
