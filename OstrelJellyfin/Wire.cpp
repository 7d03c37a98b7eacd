/*
 * Turns the two written bodies into JSON text and prints the sign-in records redacted. Both stream
 * operators go through description(), which ignores its argument, so no field reaches the output.
 */
#include "OstrelJellyfin/Wire.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace ostrel::Wire {

std::string encode(const SessionReport &report)
{
    // ordered_json keeps insertion order, where plain json would sort the keys, so the assignments
    // below fix the order sent.
    nlohmann::ordered_json json;
    json["ItemId"] = report.itemId;
    json["PlaySessionId"] = report.playSessionId;
    json["PositionTicks"] = report.positionTicks;
    json["PlayMethod"] = report.playMethod;
    json["CanSeek"] = report.canSeek;
    json["IsPaused"] = report.isPaused;
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

std::string encode(const CreatePlaylist &body)
{
    // Empty ids become [], not null; strict makes dump() throw on invalid UTF-8, such as in a
    // name.
    nlohmann::ordered_json json;
    json["Name"] = body.name;
    json["Ids"] = body.ids;
    json["UserId"] = body.userId;
    json["MediaType"] = body.mediaType;
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

std::string description(const AuthResult &)
{
    return "AuthResult(<redacted>)";
}
std::string description(const QuickConnect &)
{
    return "QuickConnect(<redacted>)";
}

std::ostream &operator<<(std::ostream &out, const AuthResult &result)
{
    return out << description(result);
}
std::ostream &operator<<(std::ostream &out, const QuickConnect &state)
{
    return out << description(state);
}

} // namespace ostrel::Wire
