/*
 * Turns decoded server items into the core's tracks, albums, artists, playlists, playlist entries
 * and music folders. Each make function first tests the text its value cannot do without and
 * returns none before building anything, then fills the optional fields from small helpers that
 * decide whether a text, image or duration counts. makePlaylistEntry builds on makeTrack, which in
 * turn uses makeAudioFormat and trackArtwork. No state is shared between calls, and the item is
 * left as it was except by the makeAlbum overload that takes an rvalue and moves texts out of it.
 */
#include "OstrelJellyfin/WireMapping.h"

#include "OstrelJellyfin/ServerDate.h"

#include <algorithm>
#include <iterator>

namespace ostrel {

namespace {

// Pairs the image tag with the id of the item that owns the image; both travel together in
// Artwork. An empty tag counts as no image.
std::optional<Artwork> primaryImage(const Wire::Item &item)
{
    if (item.imageTags && hasText(item.imageTags->primary))
        return Artwork{ItemID::jellyfin(item.id), *item.imageTags->primary};
    return std::nullopt;
}

// Three results are possible: true, false, or none when the user data or the flag itself is
// absent. None is kept apart from false, so "not told" does not become "not a favourite".
std::optional<bool> favouriteMark(const Wire::Item &item)
{
    return item.userData ? item.userData->isFavorite : std::nullopt;
}

// Zero and negative ticks mean an unknown length and give none, not 0 seconds. The cast comes
// before the division so that fractions survive: 15 000 000 ticks give 1.5.
std::optional<double> positiveSeconds(std::optional<int64_t> ticks)
{
    if (ticks && *ticks > 0)
        return double(*ticks) / Wire::ticksPerSecond;
    return std::nullopt;
}

// Null for an absent or empty list. The pointer leads into the item's own vector, so it is valid
// only while that vector lives unchanged.
const Wire::NamedItem *firstOf(const std::optional<std::vector<Wire::NamedItem>> &list)
{
    return list && !list->empty() ? &list->front() : nullptr;
}

} // namespace

bool hasText(const std::optional<std::string> &text)
{
    return text && !text->empty();
}

std::optional<std::string> presentText(const std::optional<std::string> &text)
{
    return hasText(text) ? text : std::nullopt;
}

std::optional<std::string> joinedArtistNames(const std::optional<std::vector<std::string>> &names)
{
    if (!names)
        return std::nullopt;
    std::string joined;
    for (const std::string &name : *names) {
        if (name.empty())
            continue;
        // The test looks at the text so far, not at the position, so skipped names leave no stray
        // separator: "", "A", "", "B" gives "A, B".
        if (!joined.empty())
            joined += ", ";
        joined += name;
    }
    if (joined.empty())
        return std::nullopt;
    return joined;
}

// Separators go by position here, unlike in joinedArtistNames: an empty id keeps its slot, so "a",
// "", "b" gives "a,,b".
std::string joinedIDs(const std::vector<ItemID> &ids)
{
    std::string joined;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += ids[i].rawValue;
    }
    return joined;
}

AudioFormat makeAudioFormat(const Wire::MediaSource &source)
{
    // Points into the source's stream list and stays null when there is no list or no audio
    // stream; each read below tests it first.
    const Wire::MediaStream *audio = nullptr;
    if (source.mediaStreams) {
        const auto found = std::find_if(source.mediaStreams->begin(), source.mediaStreams->end(),
                                        [](const Wire::MediaStream &stream) { return stream.type == "Audio"; });
        if (found != source.mediaStreams->end())
            audio = &*found;
    }
    std::optional<std::string> codec = audio ? audio->codec : std::nullopt;
    std::optional<int64_t> bitDepth = audio ? audio->bitDepth : std::nullopt;
    std::optional<int64_t> sampleRate = audio ? audio->sampleRate : std::nullopt;
    // The source's bitrate steps in both when there is no audio stream and when the stream carries
    // no bit rate of its own. The other three values have no such fallback and stay none.
    std::optional<int64_t> bitrate = audio && audio->bitRate ? audio->bitRate : source.bitrate;
    return AudioFormat::make(std::move(codec), source.container, bitDepth, sampleRate, bitrate);
}

std::optional<Artwork> trackArtwork(const Wire::Item &item)
{
    if (auto own = primaryImage(item))
        return own;
    // Both parts are required, because the tag belongs to the album's image: the artwork must
    // carry the album's id here, not the item's.
    if (hasText(item.albumId) && hasText(item.albumPrimaryImageTag))
        return Artwork{ItemID::jellyfin(*item.albumId), *item.albumPrimaryImageTag};
    return std::nullopt;
}

std::optional<Track> makeTrack(const Wire::Item &item)
{
    if (!hasText(item.name))
        return std::nullopt;
    // Each field is set only when present: a bare item's track keeps the shared empty block.
    std::optional<Track> made(std::in_place, ItemID::jellyfin(item.id), *item.name);
    // The track is filled in place inside the optional that is returned, so this reference is good
    // until the return.
    Track &track = *made;
    if (hasText(item.albumId))
        track.setAlbumID(ItemID::jellyfin(*item.albumId));
    track.setAlbumTitle(presentText(item.album));
    // A list holding only empty names joins to none, so it falls back to the album artist just
    // like a missing list.
    std::optional<std::string> artist = joinedArtistNames(item.artists);
    if (!artist)
        artist = presentText(item.albumArtist);
    track.setArtist(std::move(artist));
    // Only the first entry is looked at. If it lacks an id or a name, that field stays unset;
    // later entries are not searched.
    const Wire::NamedItem *firstArtist = firstOf(item.artistItems);
    if (firstArtist && hasText(firstArtist->id))
        track.setArtistID(ItemID::jellyfin(*firstArtist->id));
    track.setDiscNumber(item.parentIndexNumber);
    track.setIndexNumber(item.indexNumber);
    // The item's own ticks win, even when 0; only without them does the first source count.
    std::optional<int64_t> ticks = item.runTimeTicks;
    // With item ticks of 0 and source ticks of 3 000 000 000 the 0 stays, and positiveSeconds
    // turns it into none rather than 300 seconds.
    if (!ticks && item.mediaSources && !item.mediaSources->empty())
        ticks = item.mediaSources->front().runTimeTicks;
    track.setDuration(positiveSeconds(ticks));
    track.setGainDB(item.normalizationGain);
    if (item.mediaSources && !item.mediaSources->empty())
        track.setFormat(makeAudioFormat(item.mediaSources->front()));
    track.setArtwork(trackArtwork(item));
    if (item.userData) {
        track.setLastPlayed(parseServerDate(item.userData->lastPlayedDate));
        track.setPlayCount(item.userData->playCount);
    }
    track.setYear(item.productionYear);
    if (item.genres) {
        // Empty names are dropped, but a list that is present still reaches setGenres, even when
        // nothing is left in it.
        std::vector<std::string> genres;
        std::copy_if(item.genres->begin(), item.genres->end(), std::back_inserter(genres),
                     [](const std::string &genre) { return !genre.empty(); });
        track.setGenres(std::move(genres));
    }
    if (firstArtist && hasText(firstArtist->name))
        track.setPrimaryArtist(firstArtist->name);
    track.setIsFavourite(favouriteMark(item));
    return made;
}

// Must fill the same fields by the same rules as the rvalue overload below; a change to one
// belongs in both.
std::optional<Album> makeAlbum(const Wire::Item &item)
{
    if (!hasText(item.name))
        return std::nullopt;
    Album album;
    album.id = ItemID::jellyfin(item.id);
    album.title = *item.name;
    album.artist = presentText(item.albumArtist);
    if (!album.artist)
        album.artist = joinedArtistNames(item.artists);
    // The id comes from the album artists list, independent of which field supplied the name
    // above.
    const Wire::NamedItem *firstAlbumArtist = firstOf(item.albumArtists);
    if (firstAlbumArtist && hasText(firstAlbumArtist->id))
        album.artistID = ItemID::jellyfin(*firstAlbumArtist->id);
    album.year = item.productionYear;
    album.setArtwork(primaryImage(item));
    album.dateAdded = parseServerDate(item.dateCreated);
    album.sortName = presentText(item.sortName);
    album.isFavourite = favouriteMark(item);
    return album;
}

std::optional<Album> makeAlbum(Wire::Item &&item)
{
    // Tested before the first move, so an item rejected for its name keeps all its texts.
    if (!hasText(item.name))
        return std::nullopt;
    Album album;
    album.id = ItemID::jellyfin(std::move(item.id));
    album.title = std::move(*item.name);
    // The move happens only after the text is known to count; otherwise album.artist takes the
    // joined names, or none.
    if (hasText(item.albumArtist))
        album.artist = std::move(item.albumArtist);
    else
        album.artist = joinedArtistNames(item.artists);
    if (item.albumArtists && !item.albumArtists->empty() && hasText(item.albumArtists->front().id))
        album.artistID = ItemID::jellyfin(std::move(*item.albumArtists->front().id));
    album.year = item.productionYear;
    // Repeats primaryImage's test instead of calling it, for two reasons: item.id was moved from
    // above, so the id must come from album.id, and the tag can be moved rather than copied.
    if (item.imageTags && hasText(item.imageTags->primary))
        album.setArtwork(Artwork{album.id, std::move(*item.imageTags->primary)});
    album.dateAdded = parseServerDate(item.dateCreated);
    if (hasText(item.sortName))
        album.sortName = std::move(item.sortName);
    album.isFavourite = favouriteMark(item);
    return album;
}

std::optional<Artist> makeArtist(const Wire::Item &item)
{
    if (!hasText(item.name))
        return std::nullopt;
    Artist artist;
    artist.id = ItemID::jellyfin(item.id);
    artist.name = *item.name;
    if (item.genres) {
        // The first genre that is not empty is taken; with none, the artist's genre stays unset.
        const auto genre = std::find_if(item.genres->begin(), item.genres->end(),
                                        [](const std::string &name) { return !name.empty(); });
        if (genre != item.genres->end())
            artist.genre = *genre;
    }
    artist.albumCount = item.albumCount;
    artist.photo = primaryImage(item);
    artist.sortName = presentText(item.sortName);
    artist.isFavourite = favouriteMark(item);
    return artist;
}

std::optional<Playlist> makePlaylist(const Wire::Item &item)
{
    if (!hasText(item.name))
        return std::nullopt;
    Playlist playlist;
    playlist.id = ItemID::jellyfin(item.id);
    playlist.name = *item.name;
    playlist.trackCount = item.childCount;
    // A running time of 0, as for a playlist with nothing in it, shows as no duration.
    playlist.duration = positiveSeconds(item.runTimeTicks);
    playlist.artwork = primaryImage(item);
    playlist.dateCreated = parseServerDate(item.dateCreated);
    return playlist;
}

std::optional<PlaylistEntry> makePlaylistEntry(const Wire::Item &item)
{
    // An entry needs its own id as well as a valid track. The id is tested first, which spares
    // building a track that would be thrown away.
    if (!hasText(item.playlistItemId))
        return std::nullopt;
    auto track = makeTrack(item);
    if (!track)
        return std::nullopt;
    return PlaylistEntry{*item.playlistItemId, std::move(*track)};
}

std::optional<MusicFolder> makeMusicFolder(const Wire::Item &item)
{
    if (!hasText(item.name))
        return std::nullopt;
    // The values are given by position: id, name, image, sort name. They must follow the order in
    // which MusicFolder takes them.
    return MusicFolder{ItemID::jellyfin(item.id), *item.name, primaryImage(item), presentText(item.sortName)};
}

} // namespace ostrel
