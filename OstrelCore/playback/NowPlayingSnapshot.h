#pragma once
// NowPlayingSnapshot: a small record of what is playing (or last played), shared through the
// application group: the record as JSON bytes in the group's settings store under "nowPlaying", and
// the cover as a file in the folder "NowPlaying" of the group's shared folder (on Linux the
// application's data folder). The command layer reads it: asked to resume while nothing is loaded,
// it plays the snapshot's track.
//
// Nothing here reports an error: unreadable or missing data gives none, failed writes and deletions
// leave things as they were (and are logged at debug level). The stored cover file name is outside
// input: it is used only when it is one plain path component (isSafePathComponent), so a stored
// "../x" or "/etc/passwd" never reads a file outside the folder.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Track.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class AppPaths;
class SettingsStore;

struct NowPlayingSnapshot {
    std::string title;                 // the title line
    std::optional<std::string> artist; // the artist line
    bool isPlaying = false;
    std::optional<Track> track;                 // the track the snapshot is about
    std::optional<std::string> artworkFileName; // the cover file in the snapshot folder

    static constexpr std::string_view widgetKind = "dev.tolvane.ostrel.nowplaying";
    static constexpr std::string_view playPauseWidgetKind = "dev.tolvane.ostrel.playpause";
    static constexpr std::string_view watchWidgetKind = "dev.tolvane.ostrel.watchkitapp.nowplaying";
    static constexpr std::string_view deepLink = "ostrel://nowplaying";
    static constexpr std::string_view folderName = "NowPlaying";

    // Whether a link's scheme and host are exactly the deep link's ("ostrel", "nowplaying"); letter
    // case matters, path, query and fragment are not looked at. Read from the text as given (a parsed
    // URL would already have lower-cased both).
    static bool isDeepLink(std::string_view link);

    // The snapshot folder: <data folder>/NowPlaying. Nothing is created.
    static QString directory(const AppPaths &paths);

    // The snapshot stored under "nowPlaying": none without a store, without bytes there, or when they
    // do not decode.
    static std::optional<NowPlayingSnapshot> load(const SettingsStore *store);
    // Stores the snapshot's JSON under "nowPlaying"; nothing without a store or when encoding fails.
    void save(SettingsStore *store) const;
    // The cover file's bytes: none without a file name, with a name that is not one plain path
    // component, or when the file cannot be read.
    std::optional<QByteArray> artworkData(const AppPaths &paths) const;
    // Removes "nowPlaying" from the store when one is given, then deletes the whole snapshot folder;
    // a failure to delete is ignored.
    static void clear(SettingsStore *store, const AppPaths &paths);

    bool operator==(const NowPlayingSnapshot &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{
            jsonField("title", &NowPlayingSnapshot::title), jsonField("artist", &NowPlayingSnapshot::artist),
            jsonField("isPlaying", &NowPlayingSnapshot::isPlaying), jsonField("track", &NowPlayingSnapshot::track),
            jsonField("artworkFileName", &NowPlayingSnapshot::artworkFileName)};
    }
};

} // namespace ostrel
