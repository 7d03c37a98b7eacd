#pragma once
// The conversions of server items into the core values. Pure functions, any thread.
//
// Conventions: a text counts only when present and not empty (never trimmed); numbers and flags are
// copied as they come; ticks are 100 ns (seconds = ticks / 10 000 000); dates are read by
// parseServerDate. A conversion that cannot make its value (no name, no playlist entry id) gives
// none, and list reads drop that item without an error.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/PlaylistEntry.h"
#include "OstrelCore/values/Track.h"
#include "OstrelJellyfin/Wire.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A track prefers its artists list; an album prefers its album artist.
std::optional<Track> makeTrack(const Wire::Item &item);
std::optional<Album> makeAlbum(const Wire::Item &item);
// The same album, its texts taken from the item (a list's reader that has no more use for it).
std::optional<Album> makeAlbum(Wire::Item &&item);
std::optional<Artist> makeArtist(const Wire::Item &item);
std::optional<Playlist> makePlaylist(const Wire::Item &item);
std::optional<PlaylistEntry> makePlaylistEntry(const Wire::Item &item);
// A folder of the folder view (folderFromItem).
std::optional<MusicFolder> makeMusicFolder(const Wire::Item &item);

// The stored format of a media source: its first stream typed exactly "Audio" gives codec, bit depth,
// sample rate and bit rate (else the source's bitrate); AudioFormat::make decides losslessness.
AudioFormat makeAudioFormat(const Wire::MediaSource &source);
// The item's own primary image, else the album's (albumId and albumPrimaryImageTag), else none.
std::optional<Artwork> trackArtwork(const Wire::Item &item);

// Whether a text counts: present and not empty.
bool hasText(const std::optional<std::string> &text);
// The text when it counts, else none.
std::optional<std::string> presentText(const std::optional<std::string> &text);

// The non-empty names joined with ", "; none when there is none.
std::optional<std::string> joinedArtistNames(const std::optional<std::vector<std::string>> &names);
// The raw ids joined with "," (no blank); an empty list gives "".
std::string joinedIDs(const std::vector<ItemID> &ids);

} // namespace ostrel
