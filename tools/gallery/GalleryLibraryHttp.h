#pragma once
// The gallery's sample library (GalleryLibrary) as a Jellyfin server answers it: a loader for the
// Jellyfin client of the library and detail pages' sessions, which reads that library from memory and
// never reaches a network. It answers the client's reads of the library (artists, albums, tracks,
// genres, playlists and their entries, favourites, the one music library's folders, an artist or an
// album by id, a search by name); every other request is answered empty. Folder "f-NAME" holds the
// tracks of the genre NAME. A track is on the disc the library gives it; its lyrics are its own.
#include "GalleryLibrary.h"
#include "OstrelPlatform/http/HttpLoading.h"

#include <memory>
#include <string>

namespace ostrel::gallery {

// The one sample library, made once (its "On this day" album on today's date).
const GalleryLibraryServer &galleryLibrary();

// An artist's id as Jellyfin writes one (32 hex digits), made from the name.
std::string galleryArtistID(const std::string &name);

std::shared_ptr<HttpLoading> galleryLibraryHttp();

} // namespace ostrel::gallery
