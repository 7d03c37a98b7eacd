#pragma once
// Track-table values as QML passes them: JavaScript objects in the values' JSON forms (a Track as
// {"id": {"kind": "jellyfin", "rawValue": "…"}, "title": "…", …}, a DiscGroup as {"disc", "tracks",
// "duration"}, a TrackTableBlock as {"id", "count", "revision", "accessorySize"}). A list that does
// not decode is logged at debug level and read as empty (or absent, for the optional lists). Where
// tracks are taken, a TrackList object stands for its tracks (read directly, no JSON).
// Main thread (QML values).
#include "OstrelUI/table/TrackRows.h"

#include <QVariant>

#include <optional>
#include <vector>

namespace ostrel::trackValues {

std::vector<Track> tracks(const QVariant &value);
// None for undefined or null.
std::optional<std::vector<DiscGroup>> sections(const QVariant &value);
std::optional<std::vector<TrackTableBlock>> blocks(const QVariant &value);

QVariantMap trackMap(const Track &track);
QVariantList trackList(const std::vector<Track> &tracks);

} // namespace ostrel::trackValues
