#pragma once
// SettingsKey: the keys of the application group's settings store. The raw value of every key is its
// case name exactly; a key is built from a text only by an exact match. What each key holds, and what
// a missing key reads as:
//
//   lastServerAddress       text: the server URL of the last sign-in                 (none)
//   deviceID                text: upper-case UUID sent to the server as this device   (made at first use)
//   accountGeneration       int: raised when the signed-in account changes            (0)
//   sweetFades ... cacheAhead, streamQuality*, downloadQuality, downloadsOnCellular:  PlaybackSettings
//   watchQuality            Quality raw text                                          ("high")
//   watchPlaylists          JSON bytes: picked watch playlists per account key        (none picked)
//   watchAccountKey         (nothing reads or writes it)
//   home*                   bool per home row; false hides it                         (shown)
//   homeOrder               array of home row raw texts                               (natural order)
//   watchPlaylistStarts, watchLastSync, watchServerBackoff: JSON bytes of the watch settings (none)
//   storageLimit            StorageLimit raw text                                     ("8")
//   nowPlaying              JSON bytes: a NowPlayingSnapshot                          (none)
//   remoteAvailable, remotePlayerName, remoteSpeakerMode, remoteDeviceID, remoteServerIDs: RemoteSettings
//
// Bools, ints and doubles are stored as the store's values of that kind, texts as strings, JSON as
// bytes (UTF-8 JSON). Per-account values are keyed by the account key (server URL "#" user id).
#include "OstrelCore/json/Json.h"

#include <string_view>

namespace ostrel {

enum class SettingsKey {
    lastServerAddress,
    deviceID,
    accountGeneration,
    sweetFades,
    fadeSeconds,
    gaplessWithinAlbums,
    levelling,
    autoplay,
    cacheAhead,
    streamQualityWiFi,
    streamQualityCellular,
    downloadQuality,
    watchQuality,
    watchPlaylists,
    watchAccountKey,
    downloadsOnCellular,
    homeMixesForYou,
    homeStations,
    homeGenreAndDecadeMixes,
    homeRecentPlaylists,
    homeRecentlyPlayed,
    homeOnThisDay,
    homeRecentlyAdded,
    homeOrder,
    watchPlaylistStarts,
    watchLastSync,
    watchServerBackoff,
    storageLimit,
    nowPlaying,
    remoteAvailable,
    remotePlayerName,
    remoteSpeakerMode,
    remoteDeviceID,
    remoteServerIDs,
};

constexpr auto enumTable(SettingsKey)
{
    using K = SettingsKey;
    return makeEnumTable<SettingsKey>({
        {K::lastServerAddress, "lastServerAddress"},
        {K::deviceID, "deviceID"},
        {K::accountGeneration, "accountGeneration"},
        {K::sweetFades, "sweetFades"},
        {K::fadeSeconds, "fadeSeconds"},
        {K::gaplessWithinAlbums, "gaplessWithinAlbums"},
        {K::levelling, "levelling"},
        {K::autoplay, "autoplay"},
        {K::cacheAhead, "cacheAhead"},
        {K::streamQualityWiFi, "streamQualityWiFi"},
        {K::streamQualityCellular, "streamQualityCellular"},
        {K::downloadQuality, "downloadQuality"},
        {K::watchQuality, "watchQuality"},
        {K::watchPlaylists, "watchPlaylists"},
        {K::watchAccountKey, "watchAccountKey"},
        {K::downloadsOnCellular, "downloadsOnCellular"},
        {K::homeMixesForYou, "homeMixesForYou"},
        {K::homeStations, "homeStations"},
        {K::homeGenreAndDecadeMixes, "homeGenreAndDecadeMixes"},
        {K::homeRecentPlaylists, "homeRecentPlaylists"},
        {K::homeRecentlyPlayed, "homeRecentlyPlayed"},
        {K::homeOnThisDay, "homeOnThisDay"},
        {K::homeRecentlyAdded, "homeRecentlyAdded"},
        {K::homeOrder, "homeOrder"},
        {K::watchPlaylistStarts, "watchPlaylistStarts"},
        {K::watchLastSync, "watchLastSync"},
        {K::watchServerBackoff, "watchServerBackoff"},
        {K::storageLimit, "storageLimit"},
        {K::nowPlaying, "nowPlaying"},
        {K::remoteAvailable, "remoteAvailable"},
        {K::remotePlayerName, "remotePlayerName"},
        {K::remoteSpeakerMode, "remoteSpeakerMode"},
        {K::remoteDeviceID, "remoteDeviceID"},
        {K::remoteServerIDs, "remoteServerIDs"},
    });
}

// The key text for the settings store: settingsKey(SettingsKey::fadeSeconds) == "fadeSeconds".
constexpr std::string_view settingsKey(SettingsKey key)
{
    return rawValue(key);
}

} // namespace ostrel
