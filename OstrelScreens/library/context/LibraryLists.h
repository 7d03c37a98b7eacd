#pragma once
// What the library's list models share: the localized standard orders of downloaded music (stable:
// items that compare equal keep the download store's order), the letter index of a named list, and
// the one way a model reports a server error. Main thread (the sorts may run anywhere).
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/ServerError.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ostrel {

// Ascending by sortName, else name, in the localized standard order.
std::vector<Artist> sortedArtists(std::vector<Artist> artists);
// Ascending by name in the localized standard order.
std::vector<Playlist> sortedPlaylists(std::vector<Playlist> playlists);
// The order of an album list for a sort:
//   name       ascending by sortName, else title (localized standard order)
//   artist     ascending by artist (none counts as ""), then as for name
//   year       newest first; no year after every dated album
//   dateAdded  newest first; no date after every dated album
std::vector<Album> sortedAlbums(std::vector<Album> albums, AlbumSort sort);

// Index letter (of sortName, else name) -> the first artist or folder with it, in list order.
std::map<std::string, ItemID> letterIndex(const std::vector<Artist> &artists);
std::map<std::string, ItemID> letterIndex(const std::vector<MusicFolder> &folders);

// Hands error to the account's server-error handler, when there is one. The handler may sign the
// user out and so tear the caller down: the caller checks that it is still alive before going on.
void reportServerError(const std::function<void(const ServerError &)> &handler, const ServerError &error);

} // namespace ostrel
