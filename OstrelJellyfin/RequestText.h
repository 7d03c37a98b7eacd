#pragma once
// The text rules of a Jellyfin request: query and path encoding, and the Authorization header.
// Pure functions, any thread.
#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// One query item: a name and an optional value (an absent value is sent as the bare name).
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const QueryItem &) const = default;
};
using QueryItems = std::vector<QueryItem>;

// The UTF-8 bytes of text, every byte outside A-Z a-z 0-9 - . _ ~ written as %XX (upper-case hex).
QByteArray percentEncodeUnreserved(std::string_view text);

// An id (or any outside text) as exactly one path segment, percent-encoded like a query value, so no
// id can add a segment or start a query or fragment. "." and ".." would climb out of the endpoint
// (an escaped dot is read back as a dot): they throw ServerError::notFound, as no item has such an id.
QByteArray pathSegment(std::string_view text);

// "/Items/<id>/Images/Primary" from its segments: fixed segments are written as they are (they are
// our own endpoint names), the ids among them must go through pathSegment().
QByteArray endpointPath(std::initializer_list<std::string_view> encodedSegments);

// A device value for the header: only U+0020 to U+007E remain, double quotes removed; an empty
// result is "Ostrel".
std::string cleanHeaderValue(std::string_view text);

// Whether a token can go between the double quotes of the header unchanged: no control character
// (U+0000-U+001F, U+007F) and no double quote.
bool isSendableToken(std::string_view token);

// "MediaBrowser Client=\"Ostrel\", Device=\"...\", DeviceId=\"...\", Version=\"...\"" and, when a token
// is given, ", Token=\"...\"". The device values are cleaned here; the token must be sendable.
std::string authorizationValue(std::string_view deviceName, std::string_view deviceID, std::string_view appVersion,
                               const std::optional<std::string> &token);

} // namespace ostrel
