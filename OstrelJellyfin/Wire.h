#pragma once
// Wire: the JSON records the Jellyfin client exchanges with the server. Nothing here leaves the
// client: the rest of the system sees only the core values made from these (WireMapping.h).
//
// Records read from the server are filled by WireDecode.h, straight from the answer's bytes: the
// server's keys are matched after lower-casing their first letter ("AccessToken" fills accessToken;
// a key already in lower case matches too), unknown keys are ignored, a required member missing or
// null fails the whole body, an optional one missing or null reads as absent, and a value of the
// wrong JSON type fails the whole body (no partial record is ever returned).
//
// The two bodies written to the server (SessionReport, CreatePlaylist) use the server's own key form.
// The sign-in records never print their token, code or secret.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::Wire {

// The server's unit of time (runTimeTicks, positions, lyric starts): ticks of 100 ns.
inline constexpr double ticksPerSecond = 10'000'000.0;

struct NamedItem {
    std::optional<std::string> id{};
    std::optional<std::string> name{};
    bool operator==(const NamedItem &) const = default;
};

struct ImageTags {
    std::optional<std::string> primary{};
    bool operator==(const ImageTags &) const = default;
};

struct ProviderIds {
    std::optional<std::string> musicBrainzAlbumArtist{};
    bool operator==(const ProviderIds &) const = default;
};

struct MediaStream {
    std::optional<std::string> type{};
    std::optional<std::string> codec{};
    std::optional<int64_t> bitRate{};
    std::optional<int64_t> bitDepth{};
    std::optional<int64_t> sampleRate{};
    bool operator==(const MediaStream &) const = default;
};

struct MediaSource {
    std::optional<std::string> container{};
    std::optional<int64_t> bitrate{}; // lower-case r, unlike MediaStream::bitRate
    std::optional<int64_t> runTimeTicks{};
    std::optional<std::vector<MediaStream>> mediaStreams{};
    bool operator==(const MediaSource &) const = default;
};

struct UserData {
    std::optional<std::string> lastPlayedDate{};
    std::optional<int64_t> playCount{};
    std::optional<bool> isFavorite{};
    bool operator==(const UserData &) const = default;
};

// One library item: track, album, artist, playlist, folder or genre.
struct Item {
    std::string id{}; // required
    std::optional<std::string> name{};
    std::optional<std::string> sortName{};
    std::optional<std::string> album{};
    std::optional<std::string> albumId{};
    std::optional<std::vector<std::string>> artists{};
    std::optional<std::string> albumArtist{};
    std::optional<std::vector<NamedItem>> albumArtists{};
    std::optional<std::vector<NamedItem>> artistItems{};
    std::optional<int64_t> productionYear{};
    std::optional<int64_t> indexNumber{};
    std::optional<int64_t> parentIndexNumber{};
    std::optional<int64_t> runTimeTicks{};
    std::optional<double> normalizationGain{};
    std::optional<std::vector<MediaSource>> mediaSources{};
    std::optional<ImageTags> imageTags{};
    std::optional<std::string> albumPrimaryImageTag{};
    std::optional<int64_t> childCount{};
    std::optional<std::string> dateCreated{};
    std::optional<std::string> playlistItemId{};
    std::optional<std::vector<std::string>> genres{};
    std::optional<int64_t> albumCount{};
    std::optional<ProviderIds> providerIds{};
    std::optional<std::string> type{};
    std::optional<bool> isFolder{};
    std::optional<std::string> collectionType{};
    std::optional<UserData> userData{};
    std::optional<std::string> premiereDate{};
    bool operator==(const Item &) const = default;
};

// A page of items.
struct Items {
    std::vector<Item> items{}; // required
    std::optional<int64_t> totalRecordCount{};
    bool operator==(const Items &) const = default;
};

struct PublicInfo {
    std::optional<std::string> serverName{};
    std::optional<std::string> version{};
    std::optional<std::string> id{};
    bool operator==(const PublicInfo &) const = default;
};

struct User {
    std::string id{};   // required
    std::string name{}; // required
    bool operator==(const User &) const = default;
};

// The result of a sign-in. Prints as "AuthResult(<redacted>)".
struct AuthResult {
    std::string accessToken{}; // required
    User user{};               // required
    bool operator==(const AuthResult &) const = default;
};

// The state of a Quick Connect attempt. Prints as "QuickConnect(<redacted>)".
struct QuickConnect {
    std::optional<std::string> code{};
    std::optional<std::string> secret{};
    std::optional<bool> authenticated{};
    bool operator==(const QuickConnect &) const = default;
};

struct LyricLine {
    std::optional<std::string> text{};
    std::optional<int64_t> start{}; // ticks of 100 ns
    bool operator==(const LyricLine &) const = default;
};

struct LyricsResponse {
    std::optional<std::vector<LyricLine>> lyrics{};
    bool operator==(const LyricsResponse &) const = default;
};

struct PlaylistCreated {
    std::string id{}; // required
    bool operator==(const PlaylistCreated &) const = default;
};

// Written bodies: every member present, in this order, with the server's key form.
struct SessionReport {
    std::string itemId{};        // "ItemId"
    std::string playSessionId{}; // "PlaySessionId"
    int64_t positionTicks = 0;   // "PositionTicks"
    std::string playMethod{};    // "PlayMethod": "DirectPlay" or "Transcode"
    bool canSeek = true;         // "CanSeek"
    bool isPaused = false;       // "IsPaused"
};

struct CreatePlaylist {
    std::string name{};             // "Name"
    std::vector<std::string> ids{}; // "Ids"
    std::string userId{};           // "UserId"
    std::string mediaType{};        // "MediaType"
};

// Compact JSON of the written bodies, keys in the order above.
std::string encode(const SessionReport &report);
std::string encode(const CreatePlaylist &body);

std::string description(const AuthResult &);   // "AuthResult(<redacted>)"
std::string description(const QuickConnect &); // "QuickConnect(<redacted>)"
std::ostream &operator<<(std::ostream &out, const AuthResult &result);
std::ostream &operator<<(std::ostream &out, const QuickConnect &state);

} // namespace ostrel::Wire
