#pragma once
// RemoteAnnouncement: what a play-on player announces in its DNS-SD TXT record, and which announced
// players a browser offers.
//
// TXT record: exactly four entries: "name" (the display name), "id" (the device ID as upper-case
// 36-character UUID text), "v" (the protocol version in decimal) and "acct" (the account tag).
// A TXT entry ("key=value") holds at most 255 bytes, so txtRecord() shortens a longer name to the
// longest prefix that fits, cut at a UTF-8 character boundary; every other value is short by nature.
//
// Reading a TXT record (fromTXTRecord) is strict and yields nothing when any rule fails:
// "name" present and not empty; "id" a UUID in its 36-character form; "v" an optional "+" or "-" and
// one or more ASCII digits, nothing else, within the signed 64-bit range; "acct" present (empty allowed).
// Entries under other keys are ignored. Neither version nor account is checked here: matching() does it.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/json/UuidText.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct RemoteAnnouncement {
    using TXTRecord = std::map<std::string, std::string>;

    // The longest "key=value" entry a TXT record can hold, in bytes.
    static constexpr std::size_t txtEntryMaxBytes = 255;

    std::string name;
    QUuid deviceID;
    int64_t protocolVersion = 0;
    std::string accountTag;

    bool operator==(const RemoteAnnouncement &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("name", &RemoteAnnouncement::name),
                          jsonField("deviceID", &RemoteAnnouncement::deviceID),
                          jsonField("protocolVersion", &RemoteAnnouncement::protocolVersion),
                          jsonField("accountTag", &RemoteAnnouncement::accountTag)};
    }

    TXTRecord txtRecord() const;
    static std::optional<RemoteAnnouncement> fromTXTRecord(const TXTRecord &record);

    // The announcements a browser lists: those of the given account tag and protocol version other than
    // this device, the first per device ID, sorted by name in the localized standard order (runs of
    // digits by value: "Kitchen 2" before "Kitchen 10"), equal names by canonical device-ID text.
    static std::vector<RemoteAnnouncement> matching(const std::vector<RemoteAnnouncement> &announcements,
                                                    std::string_view accountTag, const QUuid &ownID,
                                                    int64_t protocolVersion);
};

// Reads a TXT "v" value: an optional sign and one or more ASCII digits, within the signed 64-bit range.
std::optional<int64_t> parseTXTInteger(std::string_view text);

// The longest prefix of text that is at most maxBytes long and ends on a UTF-8 character boundary.
std::string_view truncateUTF8(std::string_view text, std::size_t maxBytes);

} // namespace ostrel
