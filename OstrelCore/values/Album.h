#pragma once
// Album: a browsable album as the server listed it (a snapshot). Identity in lists is `id`.
//
// The cover is held as its image tag, with the item the image belongs to only when that is not the
// album itself (an album shown with a track's own image): a library lists tens of thousands of
// albums, nearly all with their own primary image, so each keeps one copy of its id, not two.
// JSON: {"id", "title", "artist", "artistID", "year", "artwork": {"item", "tag"}, "dateAdded",
// "sortName", "releaseDate", "isFavourite"} (optional members omitted when absent).
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

struct Album {
    ItemID id{};
    std::string title{};
    std::optional<std::string> artist{}; // the album artist line
    std::optional<ItemID> artistID{};    // the first album artist
    std::optional<int64_t> year{};
    std::optional<Date> dateAdded{};
    std::optional<std::string> sortName{};
    std::optional<Date> releaseDate{};
    std::optional<bool> isFavourite{}; // absent is not the same as false

    // The cover: the primary image of the album, or of artworkItem when it has one.
    std::optional<Artwork> artwork() const;
    void setArtwork(std::optional<Artwork> artwork);
    // The cover's tag, without building the cover.
    const std::optional<std::string> &artworkTag() const { return m_artworkTag; }

    friend bool operator==(const Album &a, const Album &b);

    // The cover as held, read and written through the functions above (public so that an album stays
    // an aggregate, made as Album{id, title, …}): its tag, and the item whose image it is when that is
    // not the album (set only then).
    std::optional<std::string> m_artworkTag{};
    std::shared_ptr<const ItemID> m_artworkItem{};
};

template <>
struct JsonCodec<Album> {
    // The stored and sent form.
    struct Form {
        ItemID id{};
        std::string title{};
        std::optional<std::string> artist{};
        std::optional<ItemID> artistID{};
        std::optional<int64_t> year{};
        std::optional<Artwork> artwork{};
        std::optional<Date> dateAdded{};
        std::optional<std::string> sortName{};
        std::optional<Date> releaseDate{};
        std::optional<bool> isFavourite{};
        static constexpr auto fields()
        {
            return std::tuple{jsonField("id", &Form::id),
                              jsonField("title", &Form::title),
                              jsonField("artist", &Form::artist),
                              jsonField("artistID", &Form::artistID),
                              jsonField("year", &Form::year),
                              jsonField("artwork", &Form::artwork),
                              jsonField("dateAdded", &Form::dateAdded),
                              jsonField("sortName", &Form::sortName),
                              jsonField("releaseDate", &Form::releaseDate),
                              jsonField("isFavourite", &Form::isFavourite)};
        }
    };
    static Json write(const Album &album);
    static Album read(const Json &in);
};

} // namespace ostrel

template <>
struct std::hash<ostrel::Album> {
    std::size_t operator()(const ostrel::Album &album) const noexcept;
};
