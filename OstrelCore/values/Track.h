#pragma once
// Track: one playable item of the library, a snapshot of what the server said when it was made
// (play count, last played and favourite mark included). Identity in lists is id(); equality takes
// all eighteen fields, so code asking "same track?" compares ids.
//
// Held small, for albums and lists of hundreds of thousands of tracks (40 bytes a track): the id and
// the title are packed in the value itself (a Jellyfin id of 32 lower-case hex digits as 16 bytes, a
// title of up to 14 bytes in place; any other id or title is spelled out in a block of its own), and
// every other field lives in one shared copy-on-write block. Tracks copied from one another share it
// until one of them is changed, and every track whose other fields are all absent shares one empty
// block, so a bare track allocates nothing. Setting a field to the value it has copies nothing.
//
// JSON: {"id": …, "title": …, "albumID": …, …}, the eighteen fields in this order, absent ones omitted.
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/ItemID.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ostrel {

class Track {
public:
    Track() noexcept;
    Track(ItemID id, std::string title);
    Track(const Track &other);
    Track(Track &&other) noexcept;
    Track &operator=(const Track &other);
    Track &operator=(Track &&other) noexcept;
    ~Track();

    ItemID id() const;
    std::string title() const;
    const std::optional<ItemID> &albumID() const { return m_details->albumID; }
    const std::optional<std::string> &albumTitle() const { return m_details->albumTitle; }
    const std::optional<std::string> &artist() const { return m_details->artist; } // all of its artists' names
    const std::optional<ItemID> &artistID() const { return m_details->artistID; }  // the first artist
    const std::optional<int64_t> &discNumber() const { return m_details->discNumber; }
    const std::optional<int64_t> &indexNumber() const { return m_details->indexNumber; }
    const std::optional<double> &duration() const { return m_details->duration; }  // seconds
    const std::optional<double> &gainDB() const { return m_details->gainDB; }      // the server's normalisation gain
    const std::optional<AudioFormat> &format() const { return m_details->format; } // the file as the server stores it
    const std::optional<Artwork> &artwork() const { return m_details->artwork; }
    const std::optional<Date> &lastPlayed() const { return m_details->lastPlayed; }
    const std::optional<int64_t> &playCount() const { return m_details->playCount; }
    const std::optional<int64_t> &year() const { return m_details->year; }
    const std::optional<std::vector<std::string>> &genres() const { return m_details->genres; }
    const std::optional<std::string> &primaryArtist() const { return m_details->primaryArtist; }
    // Absent: the server gave no mark (not the same as false).
    const std::optional<bool> &isFavourite() const { return m_details->isFavourite; }

    void setID(ItemID id);
    void setTitle(std::string title);
    void setAlbumID(std::optional<ItemID> value) { set(&Details::albumID, std::move(value)); }
    void setAlbumTitle(std::optional<std::string> value) { set(&Details::albumTitle, std::move(value)); }
    void setArtist(std::optional<std::string> value) { set(&Details::artist, std::move(value)); }
    void setArtistID(std::optional<ItemID> value) { set(&Details::artistID, std::move(value)); }
    void setDiscNumber(std::optional<int64_t> value) { set(&Details::discNumber, value); }
    void setIndexNumber(std::optional<int64_t> value) { set(&Details::indexNumber, value); }
    void setDuration(std::optional<double> value) { set(&Details::duration, value); }
    void setGainDB(std::optional<double> value) { set(&Details::gainDB, value); }
    void setFormat(std::optional<AudioFormat> value) { set(&Details::format, std::move(value)); }
    void setArtwork(std::optional<Artwork> value) { set(&Details::artwork, std::move(value)); }
    void setLastPlayed(std::optional<Date> value) { set(&Details::lastPlayed, value); }
    void setPlayCount(std::optional<int64_t> value) { set(&Details::playCount, value); }
    void setYear(std::optional<int64_t> value) { set(&Details::year, value); }
    void setGenres(std::optional<std::vector<std::string>> value) { set(&Details::genres, std::move(value)); }
    void setPrimaryArtist(std::optional<std::string> value) { set(&Details::primaryArtist, std::move(value)); }
    void setIsFavourite(std::optional<bool> value) { set(&Details::isFavourite, value); }

    // Every field past the id and the title, in their stored order: one block, counted references,
    // copied before a change while shared. The stored form is the id and the title, then these.
    struct Details {
        std::optional<ItemID> albumID{};
        std::optional<std::string> albumTitle{};
        std::optional<std::string> artist{};
        std::optional<ItemID> artistID{};
        std::optional<int64_t> discNumber{};
        std::optional<int64_t> indexNumber{};
        std::optional<double> duration{};
        std::optional<double> gainDB{};
        std::optional<AudioFormat> format{};
        std::optional<Artwork> artwork{};
        std::optional<Date> lastPlayed{};
        std::optional<int64_t> playCount{};
        std::optional<int64_t> year{};
        std::optional<std::vector<std::string>> genres{};
        std::optional<std::string> primaryArtist{};
        std::optional<bool> isFavourite{};
        bool operator==(const Details &) const = default;
        static constexpr auto fields()
        {
            return std::tuple{jsonField("albumID", &Details::albumID),
                              jsonField("albumTitle", &Details::albumTitle),
                              jsonField("artist", &Details::artist),
                              jsonField("artistID", &Details::artistID),
                              jsonField("discNumber", &Details::discNumber),
                              jsonField("indexNumber", &Details::indexNumber),
                              jsonField("duration", &Details::duration),
                              jsonField("gainDB", &Details::gainDB),
                              jsonField("format", &Details::format),
                              jsonField("artwork", &Details::artwork),
                              jsonField("lastPlayed", &Details::lastPlayed),
                              jsonField("playCount", &Details::playCount),
                              jsonField("year", &Details::year),
                              jsonField("genres", &Details::genres),
                              jsonField("primaryArtist", &Details::primaryArtist),
                              jsonField("isFavourite", &Details::isFavourite)};
        }
    };
    // The fields past the id and the title, all at once.
    const Details &details() const noexcept { return *m_details; }
    // Replaces them all; a track with none of them shares the empty block again.
    void setDetails(Details replacement);

    // A copy with the favourite mark replaced.
    Track withFavourite(std::optional<bool> favourite) const
    {
        Track copy = *this;
        copy.setIsFavourite(favourite);
        return copy;
    }

    // Whether this track shares its fields past the id and title with other (a copy not changed
    // since, or both with none of them).
    bool sharesDetailsWith(const Track &other) const noexcept { return m_details == other.m_details; }

    friend bool operator==(const Track &a, const Track &b);

private:
    struct SharedDetails : Details {
        mutable std::atomic<long> references{1};
    };
    // An id or a title that does not pack, spelled out.
    struct Spelled {
        ItemID id;
        std::string title;
    };
    enum class Packing : unsigned char { emptyID, hexID, spelled };
    static constexpr std::size_t packedTitleBytes = 14;
    static constexpr std::size_t titleSizeAt = 30;

    static SharedDetails *emptyDetails() noexcept;
    // The empty block, with a reference taken for the track that will hold it.
    static SharedDetails *takeEmptyDetails() noexcept;
    static void release(SharedDetails *details) noexcept;
    Details &ownDetails();
    template <typename T>
    void set(std::optional<T> Details::*field, std::optional<T> value)
    {
        if (m_details->*field == value)
            return;
        ownDetails().*field = std::move(value);
    }
    void pack(ItemID id, std::string title);
    Spelled *spelled() const noexcept;
    void dropSpelled() noexcept;

    // emptyID/hexID: 16 bytes of id, then the title and its size at titleSizeAt; spelled: a Spelled *.
    alignas(8) std::array<unsigned char, 31> m_names{};
    Packing m_packing = Packing::emptyID;
    SharedDetails *m_details;
};

} // namespace ostrel

template <>
struct ostrel::JsonCodec<ostrel::Track> {
    // The stored and sent form: the id and the title, then the track's other fields (Track::Details).
    struct Form : Track::Details {
        ItemID id{};
        std::string title{};
        static constexpr auto fields()
        {
            return std::tuple_cat(std::tuple{jsonField("id", &Form::id), jsonField("title", &Form::title)},
                                  Track::Details::fields());
        }
    };
    static Form form(const Track &track);
    static Track track(Form form);
    static Json write(const Track &track) { return json_detail::writeRecord(form(track)); }
    static Track read(const Json &in) { return track(json_detail::readRecord<Form>(in)); }
};

// The hash of the stored form's fields, as for every record.
template <>
struct std::hash<ostrel::Track> {
    std::size_t operator()(const ostrel::Track &track) const noexcept
    {
        return ostrel::hashOf(ostrel::JsonCodec<ostrel::Track>::form(track));
    }
};
