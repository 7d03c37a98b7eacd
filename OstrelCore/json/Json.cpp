#include "OstrelCore/json/Json.h"

#include "OstrelCore/json/UuidText.h"

#include <algorithm>

namespace ostrel {

JsonError::JsonError(const std::string &reason, std::string path) : std::runtime_error(reason), m_path(std::move(path))
{}

std::string JsonError::describe() const
{
    if (m_path.empty())
        return what();
    return m_path + ": " + what();
}

namespace {

// Puts head in front of path, with a "." between them unless path is empty or starts with an index.
void prependTo(std::string &path, std::string head)
{
    if (!path.empty() && path.front() != '[')
        head.push_back('.');
    head.append(path);
    path = std::move(head);
}

} // namespace

void JsonError::prependMember(std::string_view name)
{
    prependTo(m_path, std::string(name));
}

void JsonError::prependIndex(std::size_t index)
{
    // Built by appending: g++ 12 at -O2 warns (-Wrestrict) on "[" + std::to_string(...), a false overlap.
    std::string head = "[";
    head += std::to_string(index);
    head += ']';
    prependTo(m_path, std::move(head));
}

namespace json_detail {

namespace {

const char *typeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "a flag";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number with a fraction";
    case Json::value_t::binary:
        return "binary data";
    case Json::value_t::discarded:
        break;
    }
    return "nothing";
}

} // namespace

void typeMismatch(const char *expected, const Json &found)
{
    throw JsonError(std::string("Expected ") + expected + " but found " + typeName(found) + " instead.");
}

void fail(const std::string &reason)
{
    throw JsonError(reason);
}

Json writeDouble(double value)
{
    if (!std::isfinite(value))
        fail("Unable to encode a number that is not finite (NaN or infinity) in JSON.");
    return Json(value);
}

double readDouble(const Json &in)
{
    if (!in.is_number())
        typeMismatch("a number", in);
    const double value = in.get<double>();
    if (!std::isfinite(value))
        fail("Number is not finite.");
    return value;
}

int64_t readInteger(const Json &in)
{
    if (in.is_number_integer() && !in.is_number_unsigned())
        return in.get<int64_t>();
    if (in.is_number_unsigned()) {
        const uint64_t value = in.get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            fail("Number " + std::to_string(value) + " does not fit in a 64-bit integer.");
        return static_cast<int64_t>(value);
    }
    if (in.is_number_float()) {
        // A whole number written with a fraction (2.0) is taken; 1.5 is not. The range check keeps
        // the conversion defined (NaN and infinity fail the comparison).
        const double value = in.get<double>();
        constexpr double upper = 9223372036854775808.0; // 2^63
        const bool whole = std::isfinite(value) && std::trunc(value) == value;
        if (whole && value >= -upper && value < upper)
            return static_cast<int64_t>(value);
        fail("Expected a whole number but found " + in.dump() + ".");
    }
    typeMismatch("an integer", in);
}

Json writeUuid(const QUuid &value)
{
    return Json(uuidText(value));
}

QUuid readUuid(const Json &in)
{
    const std::string &text = readString(in);
    if (const std::optional<QUuid> value = parseUuidText(text))
        return *value;
    fail("Attempted to decode a UUID from invalid text \"" + text + "\".");
}

Json writeUrl(const QUrl &value)
{
    return Json(value.toString(QUrl::FullyEncoded).toStdString());
}

QUrl readUrl(const Json &in)
{
    const std::string &text = readString(in);
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (text.empty() || !url.isValid())
        fail("Invalid URL string \"" + text + "\".");
    return url;
}

const std::string &readString(const Json &in)
{
    if (!in.is_string())
        typeMismatch("a string", in);
    return in.get_ref<const std::string &>();
}

bool readBool(const Json &in)
{
    if (!in.is_boolean())
        typeMismatch("a flag (true or false)", in);
    return in.get<bool>();
}

// Where a parse failed and why, without the bytes read there (they may be anything): "not valid JSON
// at line 3, column 7 (byte 41): syntax error while parsing object key - unexpected number literal".
std::string parseFailure(std::string_view text, const Json::parse_error &error)
{
    const std::size_t at = std::min<std::size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // nlohmann's message: "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error
    // while parsing value - invalid literal; last read: '<bytes>'": the reason is kept, the rest is ours.
    std::string reason = error.what();
    if (const std::size_t colon = reason.find(": "); colon != std::string::npos)
        reason.erase(0, colon + 2);
    if (const std::size_t read = reason.find("; last read:"); read != std::string::npos)
        reason.erase(read);
    for (char &c : reason)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    if (text.empty())
        return "not valid JSON: the text is empty";
    return "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " +
           std::to_string(at + 1) + " of " + std::to_string(text.size()) + "): " + reason;
}

Json parse(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error &error) {
        throw JsonError(parseFailure(text, error));
    } catch (const Json::exception &error) {
        throw JsonError(std::string("not valid JSON: ") + error.what());
    }
}

std::string dump(const Json &json)
{
    try {
        return json.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception &error) {
        throw JsonError(std::string("Unable to encode the value as JSON. ") + error.what());
    }
}

} // namespace json_detail
} // namespace ostrel
