/*
 * Turns announcements into TXT records and back, and picks the ones a browser lists. Reading
 * checks only the form of a record, while matching applies the account, version and own-device
 * tests, drops duplicates and sorts. A record read back can hold a shorter name than the one
 * announced, because writing cuts it to fit.
 */
#include "OstrelCore/link/RemoteAnnouncement.h"

#include "OstrelPlatform/system/TextServices.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace ostrel {

namespace {

const std::string nameKey = "name";
const std::string idKey = "id";
const std::string versionKey = "v";
const std::string accountKey = "acct";

} // namespace

std::optional<int64_t> parseTXTInteger(std::string_view text)
{
    // from_chars reads an optional "-" and ASCII digits; a "+" is allowed here as well, but not both.
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    int64_t value = 0;
    const char *end = text.data() + text.size();
    // Parsing stops at the first character that is not a digit, so "1x" converts but leaves stop
    // before end and is refused. Empty text and values out of range set error.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

std::string_view truncateUTF8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte dropped, and it exists because the text is longer than maxBytes.
    // For "aé" (3 bytes) and a limit of 2, text[2] is a continuation byte, so end steps back to 1
    // and "a" remains.
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

RemoteAnnouncement::TXTRecord RemoteAnnouncement::txtRecord() const
{
    // The key and the "=" count towards the entry: 255 - 4 - 1 leaves 250 bytes for the name.
    const std::size_t nameRoom = txtEntryMaxBytes - nameKey.size() - 1;
    return {
        {nameKey, std::string(truncateUTF8(name, nameRoom))},
        {idKey, uuidText(deviceID)},
        {versionKey, std::to_string(protocolVersion)},
        {accountKey, accountTag},
    };
}

std::optional<RemoteAnnouncement> RemoteAnnouncement::fromTXTRecord(const TXTRecord &record)
{
    const auto name = record.find(nameKey);
    const auto id = record.find(idKey);
    const auto version = record.find(versionKey);
    const auto account = record.find(accountKey);
    if (name == record.end() || id == record.end() || version == record.end() || account == record.end())
        return std::nullopt;
    if (name->second.empty())
        return std::nullopt;
    const auto deviceID = parseUuidText(id->second);
    const auto protocolVersion = parseTXTInteger(version->second);
    if (!deviceID || !protocolVersion)
        return std::nullopt;
    return RemoteAnnouncement{name->second, *deviceID, *protocolVersion, account->second};
}

std::vector<RemoteAnnouncement> RemoteAnnouncement::matching(const std::vector<RemoteAnnouncement> &announcements,
                                                             std::string_view accountTag, const QUuid &ownID,
                                                             int64_t protocolVersion)
{
    // Holds the sort key and ID text, so that they are computed once per announcement and not at
    // each comparison. The pointer refers into the caller's vector, which outlives this call.
    struct Candidate {
        const RemoteAnnouncement *announcement;
        QByteArray nameKey;
        std::string idText;
    };
    const LocalizedCollator collator;
    std::vector<Candidate> kept;
    std::set<QUuid> seen;
    for (const auto &a : announcements) {
        const bool ofThisAccount = a.accountTag == accountTag && a.protocolVersion == protocolVersion;
        // The insertion comes last, so only an announcement that passed the other tests claims its
        // device ID. One with another version does not block a later match from the same device.
        if (!ofThisAccount || a.deviceID == ownID || !seen.insert(a.deviceID).second)
            continue;
        kept.push_back({&a, collator.sortKey(a.name), uuidText(a.deviceID)});
    }
    // Sort keys order as the localized comparison does; equal names fall back to the device-ID text.
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate &l, const Candidate &r) {
        if (l.nameKey != r.nameKey)
            return l.nameKey < r.nameKey;
        return l.idText < r.idText;
    });
    std::vector<RemoteAnnouncement> result;
    result.reserve(kept.size());
    for (const auto &c : kept)
        result.push_back(*c.announcement);
    return result;
}

} // namespace ostrel
