/*
 * Gives access to the item id inside a history subject without copying it; the pointer leads into
 * the subject, so it must not outlive the subject or a change of its value.
 */
#include "OstrelCore/home/HistorySubject.h"

namespace ostrel {

const ItemID *HistorySubject::itemID() const
{
    if (const auto *album = std::get_if<Album>(&value))
        return &album->_0;
    if (const auto *playlist = std::get_if<Playlist>(&value))
        return &playlist->_0;
    if (const auto *artist = std::get_if<Artist>(&value))
        return &artist->_0;
    return nullptr;
}

const ItemID *HistorySubject::playlistID() const
{
    const auto *playlist = std::get_if<Playlist>(&value);
    return playlist ? &playlist->_0 : nullptr;
}

} // namespace ostrel
