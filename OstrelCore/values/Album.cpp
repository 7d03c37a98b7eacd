/*
 * Converts an album's cover between its compact held form and a full Artwork, and builds equality,
 * JSON and hashing on top of that. An empty artwork item means the album's own id, so the held
 * form depends on the id being set before the cover.
 */
#include "OstrelCore/values/Album.h"

namespace ostrel {

std::optional<Artwork> Album::artwork() const
{
    if (!m_artworkTag)
        return std::nullopt;
    return Artwork{m_artworkItem ? *m_artworkItem : id, *m_artworkTag};
}

void Album::setArtwork(std::optional<Artwork> artwork)
{
    if (!artwork) {
        m_artworkTag.reset();
        m_artworkItem.reset();
        return;
    }
    m_artworkTag = std::move(artwork->tag);
    // Leaving the item empty also means the cover follows the album if its id is changed later.
    if (artwork->item == id)
        m_artworkItem.reset();
    else
        m_artworkItem = std::make_shared<const ItemID>(std::move(artwork->item));
}

bool operator==(const Album &a, const Album &b)
{
    // Compares the ids themselves, as two equal albums may hold separate shared pointers or one
    // may hold none.
    const auto sameArtworkItem = [&] {
        const ItemID &first = a.m_artworkItem ? *a.m_artworkItem : a.id;
        const ItemID &second = b.m_artworkItem ? *b.m_artworkItem : b.id;
        return first == second;
    };
    return a.id == b.id && a.title == b.title && a.artist == b.artist && a.artistID == b.artistID && a.year == b.year &&
           a.dateAdded == b.dateAdded && a.sortName == b.sortName && a.releaseDate == b.releaseDate &&
           a.isFavourite == b.isFavourite && a.m_artworkTag == b.m_artworkTag && (!a.m_artworkTag || sameArtworkItem());
}

Json JsonCodec<Album>::write(const Album &album)
{
    // Filled by position in Form's order, where artwork comes before dateAdded; a reordered Form
    // must be matched here.
    return json_detail::writeRecord(Form{album.id, album.title, album.artist, album.artistID, album.year,
                                         album.artwork(), album.dateAdded, album.sortName, album.releaseDate,
                                         album.isFavourite});
}

Album JsonCodec<Album>::read(const Json &in)
{
    Form form = json_detail::readRecord<Form>(in);
    Album album;
    album.id = std::move(form.id);
    album.title = std::move(form.title);
    album.artist = std::move(form.artist);
    album.artistID = std::move(form.artistID);
    album.year = form.year;
    album.dateAdded = form.dateAdded;
    album.sortName = std::move(form.sortName);
    album.releaseDate = form.releaseDate;
    album.isFavourite = form.isFavourite;
    // Must come after the id is assigned, because setArtwork() compares the cover's item with it.
    album.setArtwork(std::move(form.artwork));
    return album;
}

} // namespace ostrel

std::size_t std::hash<ostrel::Album>::operator()(const ostrel::Album &album) const noexcept
{
    // Equal albums share id and title and so hash alike; albums that differ only in other fields
    // collide, and equality tells them apart.
    return ostrel::hashCombine(ostrel::hashOf(album.id), std::hash<std::string>{}(album.title));
}
