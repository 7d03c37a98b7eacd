#pragma once
// PlayContext: where the music in the queue came from: an album, a playlist, an artist, a seeded radio,
// a built-in station, a home mix, or anything else that has at least a title. The player shows the
// title, keeps the subject to tell which page is playing, and records a history entry from it.
// A context without a subject (a title alone is valid) is never recorded in the history.
//
// JSON: {"title": required text, "subject", "subtitle", "artwork", "tileTitle"}: the four optional
// members are written only when present and read as absent when missing or null.
#include "OstrelCore/home/HistoryEntry.h"
#include "OstrelCore/home/HistorySubject.h"
#include "OstrelCore/home/HomeMix.h"
#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/home/Station.h"
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/Playlist.h"

#include <optional>
#include <string>

namespace ostrel {

struct PlayContext {
    std::string title;
    // Every field after the title may be left out of a braced initialiser: PlayContext{"Artists"}.
    std::optional<HistorySubject> subject = std::nullopt;
    std::optional<std::string> subtitle = std::nullopt; // the album's artist for an album
    std::optional<Artwork> artwork = std::nullopt;
    std::optional<std::string> tileTitle = std::nullopt; // a genre's name or a decade's title, for a mix

    // The album's title, subject, artist line and artwork.
    static PlayContext album(const Album &album);
    // The playlist's name, subject and artwork.
    static PlayContext playlist(const Playlist &playlist);
    // The artist's name, subject and photo.
    static PlayContext artist(const Artist &artist);
    // "<name> Radio", subject the seed; the name is the seed item's display name, taken as given.
    static PlayContext radio(MixSeed seed, const std::string &name, std::optional<Artwork> artwork);
    // The station's title ("Library radio", "Deep cuts", "Favourites"), subject the station.
    static PlayContext station(Station station);
    // The mix's title, subject the mix's source, its artwork, and its tile title for genre and decade
    // mixes (none for an artist mix).
    static PlayContext mix(const HomeMix &mix);

    // The history entry of this context played at date; none when the context has no subject.
    std::optional<HistoryEntry> historyEntry(Date date) const;

    bool operator==(const PlayContext &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("title", &PlayContext::title), jsonField("subject", &PlayContext::subject),
                          jsonField("subtitle", &PlayContext::subtitle), jsonField("artwork", &PlayContext::artwork),
                          jsonField("tileTitle", &PlayContext::tileTitle)};
    }
};

} // namespace ostrel
