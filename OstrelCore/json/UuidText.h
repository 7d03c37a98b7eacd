#pragma once
// The text form of a UUID on the play-on link and in TXT records: 36 characters, hyphenated,
// upper-case hexadecimal ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
#include <QUuid>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

std::string uuidText(const QUuid &id);
// Exactly the 36-character hyphenated form (hex digits of either case); braces, other lengths and
// other characters give none.
std::optional<QUuid> parseUuidText(std::string_view text);

} // namespace ostrel
