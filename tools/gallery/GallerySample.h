#pragma once
// The gallery library's values as QML text, for the cases that build a control from a literal (a
// queue, a table's rows, a hero's title): each reads the one sample library (GalleryLibrary), so every
// picture shows the same artists, albums, tracks, times and counts.
#include "GalleryLibrary.h"

#include <QString>

#include <string>
#include <vector>

namespace ostrel::gallery {

// A JavaScript string literal of the text ("…", escaped).
QString qmlText(const std::string &text);
// A track as the queue and the table take it: {id, title, artist, albumTitle, duration, indexNumber,
// discNumber, year, playCount, isFavourite} (id as the table's {kind, rawValue} form when `tableForm`, else its raw text).
QString qmlTrack(const Track &track, bool tableForm = false);
// Tracks as a JavaScript array of qmlTrack.
QString qmlTracks(const std::vector<Track> &tracks, bool tableForm = false);
// Lyrics lines as the lyrics page takes them ([{text, start}], start left out when unsynced).
QString qmlLyrics(const Lyrics &lyrics);
// "11 tracks", "3 albums" (the library's count texts).
QString countText(int64_t count, const std::string &noun);

} // namespace ostrel::gallery
