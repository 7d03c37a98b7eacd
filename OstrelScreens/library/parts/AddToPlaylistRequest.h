#pragma once
// AddToPlaylistRequest: what the "Add to playlist…" sheet is opened with: the tracks to add and the
// title the sheet names them by. Each request carries a fresh id, so opening the sheet twice for the
// same tracks presents it twice.
#include "OstrelCore/values/Track.h"

#include <QUuid>

#include <string>
#include <vector>

namespace ostrel {

struct AddToPlaylistRequest {
    QUuid id;
    std::vector<Track> tracks;
    std::string title;

    static AddToPlaylistRequest make(std::vector<Track> tracks, std::string title)
    {
        return AddToPlaylistRequest{QUuid::createUuid(), std::move(tracks), std::move(title)};
    }
};

} // namespace ostrel
