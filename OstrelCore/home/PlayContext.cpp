/*
 * Builds a play context from each kind of music that can start playing, and turns a context into a
 * history entry. The builders copy the title, subject and artwork out of what they are given, so a
 * context does not depend on the source object afterwards. Each builder sets a subject, so
 * historyEntry gives none only for a context made or changed in some other way.
 */
#include "OstrelCore/home/PlayContext.h"

namespace ostrel {

PlayContext PlayContext::album(const Album &album)
{
    return PlayContext{album.title, HistorySubject::album(album.id), album.artist, album.artwork(), std::nullopt};
}

PlayContext PlayContext::playlist(const Playlist &playlist)
{
    return PlayContext{playlist.name, HistorySubject::playlist(playlist.id), std::nullopt, playlist.artwork,
                       std::nullopt};
}

PlayContext PlayContext::artist(const Artist &artist)
{
    return PlayContext{artist.name, HistorySubject::artist(artist.id), std::nullopt, artist.photo, std::nullopt};
}

PlayContext PlayContext::radio(MixSeed seed, const std::string &name, std::optional<Artwork> artwork)
{
    return PlayContext{name + " Radio", HistorySubject::radio(std::move(seed)), std::nullopt, std::move(artwork),
                       std::nullopt};
}

PlayContext PlayContext::station(Station station)
{
    return PlayContext{std::string(stationTitle(station)), HistorySubject::station(station), std::nullopt, std::nullopt,
                       std::nullopt};
}

PlayContext PlayContext::mix(const HomeMix &mix)
{
    // Only the artist kind is tested for, so a kind added later would carry its tile title unless
    // it is excluded here too.
    const bool showsTileTitle = mix.kind.kind() != HomeMix::Kind::Case::artist;
    return PlayContext{mix.title, HistorySubject::mix(mix.source), std::nullopt, mix.artwork,
                       showsTileTitle ? std::optional<std::string>(mix.tileTitle) : std::nullopt};
}

std::optional<HistoryEntry> PlayContext::historyEntry(Date date) const
{
    if (!subject)
        return std::nullopt;
    return HistoryEntry{*subject, title, subtitle, artwork, tileTitle, date};
}

} // namespace ostrel
