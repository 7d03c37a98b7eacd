/*
 * Turns the JSON bytes of a server answer into Wire records, with one reader function per record,
 * built from small typed readers. Single-record answers go through readBody, which parses the
 * whole body at once; item pages go through forEachItem, where PageScanner cuts the text into
 * slices and a SliceReader parses them. Both routes end in forEachField, which matches keys with
 * wireKeyMatches and has unmatched values checked by skipChecked. The parser moves forward only,
 * so a value has to be read completely before the next one is touched. A failure leaves as an
 * exception, which asServerError logs and replaces with ServerError::other.
 */
#include "OstrelJellyfin/WireDecode.h"

#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/system/Log.h"

#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ostrel::Wire {

namespace od = simdjson::ondemand;

namespace {

// A body that does not read; turned into ServerError::other at the edge.
struct ReadFailure {
    // A plain pointer with no ownership: the callers pass string literals, which outlive the
    // throw. A text built at run time would dangle by the time asServerError logs it.
    const char *reason;
};

// Being noreturn lets functions with a result, such as readInteger, end in a call to it without a
// return statement. It may only be called below asServerError, the one place that catches
// ReadFailure.
[[noreturn]] void fail(const char *reason)
{
    throw ReadFailure{reason};
}

// Whether a JSON number is written by the grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberText(std::string_view text)
{
    size_t at = 0;
    // Consumes a run of digits and tells whether there was at least one, which is how "1." and
    // "1e" are refused: the run after the point or the exponent is empty.
    auto digits = [&] {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    };
    if (at < text.size() && text[at] == '-')
        ++at;
    // A leading zero stands alone. For "01" the zero is consumed, the 1 fits neither the fraction
    // nor the exponent, and the final check compares position 1 with size 2 and refuses the text.
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (!digits())
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!digits())
            return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digits())
            return false;
    }
    return at == text.size();
}

// A number value's text, checked against the grammar: a malformed number fails the body.
std::string_view numberText(od::value &value)
{
    // The raw token can carry the white space that follows the number, so it is trimmed before the
    // grammar check. Taking the token does not consume the value, so the callers can still convert
    // it afterwards.
    std::string_view text = value.raw_json_token();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!isNumberText(text))
        fail("malformed number");
    return text;
}

bool isNull(od::value &value)
{
    // type() judges by the value's first character only, so a word that merely starts like null
    // gets this far; is_null() then looks at the whole word. When the answer is false the value is
    // still unread and can go to another reader.
    if (value.type() != od::json_type::null)
        return false;
    if (!value.is_null())
        fail("malformed null");
    return true;
}

std::string readString(od::value &value)
{
    if (value.type() != od::json_type::string)
        fail("expected a string");
    // get_string() unescapes into the parser's own buffer, which the next document reuses; the
    // copy into a std::string lets the result outlive the parser. A bad escape makes the
    // conversion throw simdjson_error.
    return std::string(std::string_view(value.get_string()));
}

// An integer member. A well-formed number beyond the 64-bit range, or too large for a double to hold
// exactly as written, is out of range: none, so an optional member reads as absent. A number with a
// fraction part that is not zero is of the wrong kind and fails the body.
std::optional<int64_t> readInteger(od::value &value)
{
    if (value.type() != od::json_type::number)
        fail("expected an integer");
    // Called for its check alone; the returned text is not needed. With the grammar settled here,
    // a conversion error further down can be taken as a matter of range and answered with none
    // instead of failing the body.
    numberText(value);
    simdjson::ondemand::number_type type;
    if (value.get_number_type().get(type) != simdjson::SUCCESS)
        return std::nullopt; // beyond what the number reader holds
    switch (type) {
    case od::number_type::signed_integer:
        return int64_t(value.get_int64());
    case od::number_type::unsigned_integer:
        return std::nullopt; // above the largest int64_t
    case od::number_type::floating_point_number: {
        double number = 0;
        // An exponent can push a well-formed number past the range of a double, as in 1e400. That
        // counts as out of range, not as malformed.
        if (value.get_double().get(number) != simdjson::SUCCESS || !std::isfinite(number))
            return std::nullopt;
        // An integral number written with a fraction part (2.0) reads; 1.5 does not.
        if (std::trunc(number) != number)
            fail("expected an integer");
        // Converting a double outside the int64_t range is undefined, so the range is tested
        // first. The bounds are -2^63, which fits, and 2^63, which does not; the largest int64_t
        // has no exact double, hence >= on the upper side. So 1e18 reads as 1000000000000000000
        // and 1e19 gives none.
        if (number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            return std::nullopt;
        return int64_t(number);
    }
    }
    fail("expected an integer");
}

// A real-number member; none when the number is beyond the range of a double.
std::optional<double> readDouble(od::value &value)
{
    if (value.type() != od::json_type::number)
        fail("expected a number");
    // Must come before the conversion: it separates a malformed number, which fails the body, from
    // one that is only too large, which reads as none.
    numberText(value);
    double number = 0;
    if (value.get_double().get(number) != simdjson::SUCCESS || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool readBool(od::value &value)
{
    if (value.type() != od::json_type::boolean)
        fail("expected true or false");
    // The type was told from the first letter; the conversion checks the whole word and throws
    // simdjson_error when it is not exactly true or false.
    return bool(value.get_bool());
}

// The object returned is a cursor into the document, not a copy. It has to be walked to its end,
// as forEachField does, before anything after it is read.
od::object readObject(od::value &value)
{
    if (value.type() != od::json_type::object)
        fail("expected an object");
    return value.get_object();
}

// The element type follows from what reader returns. An empty array gives an empty vector, which
// an optional member keeps distinct from absent. Null elements get no special treatment:
// readString and the record readers refuse them, so ["a", null] fails the body.
template <typename Reader>
auto readArray(od::value &value, Reader reader)
{
    if (value.type() != od::json_type::array)
        fail("expected an array");
    std::vector<decltype(reader(std::declval<od::value &>()))> out;
    for (auto element : value.get_array()) {
        od::value item = element.value();
        out.push_back(reader(item));
    }
    return out;
}

// Required text member: null fails the body with reason (as does any other type).
std::string readRequiredString(od::value &value, const char *reason)
{
    // Null is tested first so that the log names the missing member instead of saying "expected a
    // string". An empty string passes. This runs only when the key is present, so callers keep a
    // flag of their own to notice a member that never came.
    if (isNull(value))
        fail(reason);
    return readString(value);
}

// Optional member: null reads as absent.
template <typename T, typename Reader>
void readOptional(od::value &value, std::optional<T> &out, Reader reader)
{
    // A key that occurs twice takes its last value, and a later null clears an earlier one. Null
    // is the only value turned into absent here; one of the wrong type fails in reader.
    if (isNull(value))
        out.reset();
    else
        out = reader(value);
}

// Reads a value only to check that it is JSON: a member the record does not declare must still be
// well formed (simdjson's on-demand reader would otherwise pass over it unchecked).
void skipChecked(od::value &value)
{
    // Calls itself for nested objects and arrays, so the whole subtree is consumed. That also puts
    // the parser at the following member, ready for the loop in forEachField.
    switch (od::json_type(value.type())) {
    case od::json_type::object:
        for (auto field : value.get_object()) {
            // The conversion is the check: it makes the parser unescape the key and throws
            // simdjson_error on a bad escape. The view itself is dropped. The string and boolean
            // cases below work the same way.
            std::string_view(field.unescaped_key());
            od::value member = field.value();
            skipChecked(member);
        }
        return;
    case od::json_type::array:
        for (auto element : value.get_array()) {
            od::value member = element.value();
            skipChecked(member);
        }
        return;
    case od::json_type::string:
        std::string_view(value.get_string());
        return;
    case od::json_type::number:
        numberText(value);
        return;
    case od::json_type::boolean:
        bool(value.get_bool());
        return;
    case od::json_type::null:
        isNull(value);
        return;
    }
    fail("not a JSON value");
}

// Walks an object's members, handing each (key, value) to onField, which returns whether it read the
// value; a value it leaves is checked by skipChecked.
template <typename OnField>
void forEachField(od::object object, OnField onField)
{
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        od::value value = field.value();
        if (!onField(key, value))
            skipChecked(value);
    }
}

// Names the array-of-strings reader so that it can be handed to readOptional like any single-value
// reader; readItem uses it for artists and genres.
auto strings = [](od::value &v) { return readArray(v, readString); };

// Both members are optional, so {} reads as a record with nothing set, while a null or a
// non-object in its place fails in readObject.
NamedItem readNamedItem(od::value &in)
{
    NamedItem out;
    forEachField(readObject(in), [&](std::string_view key, od::value &v) {
        if (wireKeyMatches(key, "id"))
            readOptional(v, out.id, readString);
        else if (wireKeyMatches(key, "name"))
            readOptional(v, out.name, readString);
        else
            return false;
        return true;
    });
    return out;
}

// Tags under other keys are checked by skipChecked and dropped, so a server adding more of them
// does not fail the item.
ImageTags readImageTags(od::value &in)
{
    ImageTags out;
    forEachField(readObject(in), [&](std::string_view key, od::value &v) {
        if (wireKeyMatches(key, "primary"))
            readOptional(v, out.primary, readString);
        else
            return false;
        return true;
    });
    return out;
}

ProviderIds readProviderIds(od::value &in)
{
    ProviderIds out;
    forEachField(readObject(in), [&](std::string_view key, od::value &v) {
        if (wireKeyMatches(key, "musicBrainzAlbumArtist"))
            readOptional(v, out.musicBrainzAlbumArtist, readString);
        else
            return false;
        return true;
    });
    return out;
}

// Numbers out of range leave their member absent and the rest of the stream still reads; a
// fraction such as 44100.5 fails the whole body through readInteger.
MediaStream readMediaStream(od::value &in)
{
    MediaStream out;
    forEachField(readObject(in), [&](std::string_view key, od::value &v) {
        if (wireKeyMatches(key, "type"))
            readOptional(v, out.type, readString);
        else if (wireKeyMatches(key, "codec"))
            readOptional(v, out.codec, readString);
        else if (wireKeyMatches(key, "bitRate"))
            readOptional(v, out.bitRate, readInteger);
        else if (wireKeyMatches(key, "bitDepth"))
            readOptional(v, out.bitDepth, readInteger);
        else if (wireKeyMatches(key, "sampleRate"))
            readOptional(v, out.sampleRate, readInteger);
        else
            return false;
        return true;
    });
    return out;
}

// The key here is "bitrate", whereas readMediaStream compares with "bitRate". Only the first
// letter is matched without regard to case, so the two spellings are not interchangeable.
MediaSource readMediaSource(od::value &in)
{
    MediaSource out;
    forEachField(readObject(in), [&](std::string_view key, od::value &v) {
        if (wireKeyMatches(key, "container"))
            readOptional(v, out.container, readString);
        else if (wireKeyMatches(key, "bitrate"))
            readOptional(v, out.bitrate, readInteger);
        else if (wireKeyMatches(key, "runTimeTicks"))
            readOptional(v, out.runTimeTicks, readInteger);
        else if (wireKeyMatches(key, "mediaStreams"))
            readOptional(v, out.mediaStreams, [](od::value &a) { return readArray(a, readMediaStream); });
        else
            return false;
        return true;
    });
    return out;
}

// Serves both the userData member of an item and the stand-alone answer in decodeUserData, so a
// change to its rules affects both.
UserData readUserDataObject(od::value &in)
{
    UserData out;
    forEachField(readObject(in), [&](std::string_view key, od::value &v) {
        if (wireKeyMatches(key, "lastPlayedDate"))
            readOptional(v, out.lastPlayedDate, readString);
        else if (wireKeyMatches(key, "playCount"))
            readOptional(v, out.playCount, readInteger);
        else if (wireKeyMatches(key, "isFavorite"))
            readOptional(v, out.isFavorite, readBool);
        else
            return false;
        return true;
    });
    return out;
}

// Every member but id is optional. The switch on the first letter only saves comparisons, and
// wireKeyMatches still decides. A new member has to go under the case of its own first letter;
// under another case it would never match and would be silently skipped.
Item readItem(od::value &in)
{
    Item out;
    bool hasID = false;
    forEachField(readObject(in), [&](std::string_view key, od::value &v) {
        // Guards key[0] below: an empty key is legal JSON, and a string_view has no character to
        // index there.
        if (key.empty())
            return false;
        // Setting bit 0x20 lower-cases an ASCII letter: 'I' is 0x49 and becomes 0x69, 'i'.
        // Characters that are not letters may change too, but they reach no letter case and fall
        // to default.
        switch (key[0] | 0x20) { // the first letter, lower-cased: narrows the comparisons
        case 'a':
            if (wireKeyMatches(key, "album"))
                readOptional(v, out.album, readString);
            else if (wireKeyMatches(key, "albumId"))
                readOptional(v, out.albumId, readString);
            else if (wireKeyMatches(key, "artists"))
                readOptional(v, out.artists, strings);
            else if (wireKeyMatches(key, "albumArtist"))
                readOptional(v, out.albumArtist, readString);
            else if (wireKeyMatches(key, "albumArtists"))
                readOptional(v, out.albumArtists, [](od::value &a) { return readArray(a, readNamedItem); });
            else if (wireKeyMatches(key, "artistItems"))
                readOptional(v, out.artistItems, [](od::value &a) { return readArray(a, readNamedItem); });
            else if (wireKeyMatches(key, "albumPrimaryImageTag"))
                readOptional(v, out.albumPrimaryImageTag, readString);
            else if (wireKeyMatches(key, "albumCount"))
                readOptional(v, out.albumCount, readInteger);
            else
                return false;
            return true;
        case 'c':
            if (wireKeyMatches(key, "childCount"))
                readOptional(v, out.childCount, readInteger);
            else if (wireKeyMatches(key, "collectionType"))
                readOptional(v, out.collectionType, readString);
            else
                return false;
            return true;
        case 'd':
            if (wireKeyMatches(key, "dateCreated"))
                readOptional(v, out.dateCreated, readString);
            else
                return false;
            return true;
        case 'g':
            if (wireKeyMatches(key, "genres"))
                readOptional(v, out.genres, strings);
            else
                return false;
            return true;
        case 'i':
            if (wireKeyMatches(key, "id")) {
                out.id = readRequiredString(v, "item without id");
                // Records that the key was seen. A null id has already failed in the line above,
                // so the flag is left to catch an object that has no id key at all.
                hasID = true;
            } else if (wireKeyMatches(key, "indexNumber")) {
                readOptional(v, out.indexNumber, readInteger);
            } else if (wireKeyMatches(key, "imageTags")) {
                readOptional(v, out.imageTags, readImageTags);
            } else if (wireKeyMatches(key, "isFolder")) {
                readOptional(v, out.isFolder, readBool);
            } else
                return false;
            return true;
        case 'm':
            if (wireKeyMatches(key, "mediaSources"))
                readOptional(v, out.mediaSources, [](od::value &a) { return readArray(a, readMediaSource); });
            else
                return false;
            return true;
        case 'n':
            if (wireKeyMatches(key, "name"))
                readOptional(v, out.name, readString);
            else if (wireKeyMatches(key, "normalizationGain"))
                readOptional(v, out.normalizationGain, readDouble);
            else
                return false;
            return true;
        case 'p':
            if (wireKeyMatches(key, "productionYear"))
                readOptional(v, out.productionYear, readInteger);
            else if (wireKeyMatches(key, "parentIndexNumber"))
                readOptional(v, out.parentIndexNumber, readInteger);
            else if (wireKeyMatches(key, "playlistItemId"))
                readOptional(v, out.playlistItemId, readString);
            else if (wireKeyMatches(key, "providerIds"))
                readOptional(v, out.providerIds, readProviderIds);
            else if (wireKeyMatches(key, "premiereDate"))
                readOptional(v, out.premiereDate, readString);
            else
                return false;
            return true;
        case 'r':
            if (wireKeyMatches(key, "runTimeTicks"))
                readOptional(v, out.runTimeTicks, readInteger);
            else
                return false;
            return true;
        case 's':
            if (wireKeyMatches(key, "sortName"))
                readOptional(v, out.sortName, readString);
            else
                return false;
            return true;
        case 't':
            if (wireKeyMatches(key, "type"))
                readOptional(v, out.type, readString);
            else
                return false;
            return true;
        case 'u':
            if (wireKeyMatches(key, "userData"))
                readOptional(v, out.userData, readUserDataObject);
            else
                return false;
            return true;
        default:
            return false;
        }
    });
    // Can only be judged after the loop, since members may come in any order.
    if (!hasID)
        fail("item without id");
    return out;
}

// Runs decode, turning a body that does not read into ServerError::other (what names the body in
// the log).
template <typename Decode>
auto asServerError(const char *what, Decode decode)
{
    try {
        return decode();
    } catch (const ReadFailure &failure) {
        log::debug("jellyfin", std::string("undecodable ") + what + ": " + failure.reason);
    } catch (const simdjson::simdjson_error &error) {
        log::debug("jellyfin", std::string("undecodable ") + what + ": " + error.what());
    }
    throw ServerError::other();
}

// Runs read over the body's top-level object. simdjson needs readable padding after the bytes; the
// body is copied into a padded buffer only when its own capacity lacks it.
template <typename Read>
auto readBody(const QByteArray &body, const char *what, Read read)
{
    return asServerError(what, [&] {
        // The document points into the parser and into the bytes behind view, so the parser and
        // copy are declared before it and outlive it. The result must own its data, because all of
        // these are gone once the lambda returns.
        od::parser parser;
        simdjson::padded_string_view view;
        simdjson::padded_string copy;
        // The parser may read past the last byte but not past the padding. With a padding of 64, a
        // body of 1000 bytes is read in place when its capacity is at least 1064 and copied
        // otherwise.
        if (size_t(body.capacity()) >= size_t(body.size()) + simdjson::SIMDJSON_PADDING) {
            view = simdjson::padded_string_view(body.constData(), size_t(body.size()), size_t(body.capacity()));
        } else {
            copy = simdjson::padded_string(body.constData(), size_t(body.size()));
            view = copy;
        }
        od::document document = parser.iterate(view);
        // An empty body already throws when the iterate result is converted, and a bare scalar
        // such as 42 throws here, since simdjson does not hand out a root scalar as a value.
        od::value top = document.get_value();
        auto result = read(top);
        // Once the single value is consumed the parser should have nothing left, which it reports
        // as OUT_OF_BOUNDS. For {} {} it still stands at the second object. The test relies on
        // read having consumed top completely.
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            fail("trailing content");
        return result;
    });
}

} // namespace

// Only the first letter is folded, and only on the server's side: "AlbumId" and "albumId" both
// match the record key "albumId", "AlbumID" does not. The record key must therefore begin in lower
// case. Equal, non-zero sizes make the index and both substr(1) calls valid, so nothing can throw
// out of this noexcept function.
bool wireKeyMatches(std::string_view serverKey, std::string_view recordKey) noexcept
{
    if (serverKey.size() != recordKey.size() || serverKey.empty())
        return false;
    char first = serverKey[0];
    if (first >= 'A' && first <= 'Z')
        first = char(first - 'A' + 'a');
    return first == recordKey[0] && serverKey.substr(1) == recordKey.substr(1);
}

namespace {

// Reads JSON values held in text (a slice of a larger body: one value, or a run of a list's values)
// with a reused parser and buffer, so the parser's working memory follows the largest slice, not the
// whole body.
class SliceReader {
public:
    // Expects exactly one value in text. The callable must return something other than void, as
    // its result is stored, and that result must not point into the parser or buffer, which the
    // next call overwrites.
    template <typename Read>
    auto read(std::string_view text, Read read)
    {
        od::document document = iterate(text);
        od::array wrapper = document.get_array();
        auto element = wrapper.begin();
        if (element == wrapper.end())
            fail("missing value");
        od::value value = (*element).value();
        auto result = read(value);
        // Advancing is valid only after read has consumed the value. It also finds text holding
        // several values: "1,2" becomes [1,2], and the second element fails the body.
        if (++element != wrapper.end())
            fail("more than one value");
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            fail("trailing content");
        return result;
    }

    // Reads the values of a list's text without its brackets (values and the commas between them) with
    // one pass of the parser, handing each to read in turn; returns how many there were.
    template <typename Read>
    std::size_t readEach(std::string_view text, Read read)
    {
        od::document document = iterate(text);
        std::size_t count = 0;
        for (auto element : document.get_array()) {
            od::value value = element.value();
            read(value);
            ++count;
        }
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            fail("trailing content");
        return count;
    }

private:
    // Wrapped in an array: simdjson reads a scalar at the root of a document only through the
    // document's own getters, and an element of an array is an ordinary value of any kind.
    od::document iterate(std::string_view text)
    {
        // Starting a new document overwrites the buffer, so an earlier document from this reader,
        // and views taken from it, must no longer be in use.
        m_buffer.clear();
        // Room for the two brackets and the padding is reserved before anything is written, so the
        // capacity given to the parser covers the bytes it may read beyond the text. A slice of
        // 100 bytes with a padding of 64 reserves 166 and fills 102.
        m_buffer.reserve(text.size() + 2 + simdjson::SIMDJSON_PADDING);
        m_buffer += '[';
        m_buffer.append(text.data(), text.size());
        m_buffer += ']';
        return m_parser.iterate(simdjson::padded_string_view(m_buffer.data(), m_buffer.size(), m_buffer.capacity()));
    }

    od::parser m_parser;
    std::string m_buffer;
};

// Walks the outer structure of an item page ({"Items":[...], ...}) without building it: finds each
// member and each element of the item list, whose text is then read by a SliceReader.
class PageScanner {
public:
    explicit PageScanner(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }
    bool atEnd() const { return m_at == m_end; }
    // Gives '\0' at the end of the text, so expect and take, which are called with punctuation,
    // fail or decline there without a separate end test.
    char peek() const { return m_at < m_end ? *m_at : '\0'; }
    void expect(char c)
    {
        skipSpace();
        if (peek() != c)
            fail("unexpected character");
        ++m_at;
    }
    // Consumes c when it comes next.
    bool take(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    // The text of the JSON value starting here (object, array, string or scalar), consumed.
    std::string_view value()
    {
        skipSpace();
        const char *begin = m_at;
        if (peek() == '"') {
            skipString();
        } else if (peek() == '{' || peek() == '[') {
            // A stack of the brackets still open, so that [} is refused and not just miscounted.
            // Strings are stepped over whole, which keeps brackets inside them off the stack.
            std::string open;
            do {
                const char c = *m_at;
                if (c == '"') {
                    skipString();
                    // In a do-while loop, continue goes to the condition, so the end of the text
                    // is still tested before *m_at is read again.
                    continue;
                }
                if (c == '{' || c == '[')
                    open.push_back(c);
                else if (c == '}' || c == ']') {
                    if (open.empty() || open.back() != (c == '}' ? '{' : '['))
                        fail("unbalanced brackets");
                    open.pop_back();
                }
                ++m_at;
            } while (!open.empty() && m_at < m_end);
            if (!open.empty())
                fail("unterminated value");
        } else {
            // A scalar runs up to the next comma, closing bracket or space, whatever it consists
            // of; the SliceReader refuses it later if it is not JSON.
            while (m_at < m_end && *m_at != ',' && *m_at != '}' && *m_at != ']' && *m_at != ' ' && *m_at != '\t' &&
                   *m_at != '\n' && *m_at != '\r')
                ++m_at;
            // Nothing stood where a value was due. This is also what refuses a trailing comma: in
            // [{},] the scan after the comma stops at once on the bracket.
            if (m_at == begin)
                fail("missing value");
        }
        return std::string_view(begin, size_t(m_at - begin));
    }

private:
    // Most of a page's bytes are inside strings: the closing quote is looked for with memchr, and a
    // quote after an odd run of backslashes is escaped.
    void skipString()
    {
        const char *const start = ++m_at; // past the opening quote
        for (;;) {
            const auto *quote = static_cast<const char *>(std::memchr(m_at, '"', std::size_t(m_end - m_at)));
            if (!quote)
                fail("unterminated string");
            // Counts the backslashes directly before the quote, going back no further than the
            // string's first character. In "a\"b" there is one, so the quote is escaped and the
            // search goes on; in "a\\" there are two, which escape each other, and the string
            // ends.
            const char *escapes = quote;
            while (escapes > start && escapes[-1] == '\\')
                --escapes;
            m_at = quote + 1;
            if ((quote - escapes) % 2 == 0)
                return;
        }
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

// Works in two phases: the page is walked and its other members read, then the items are parsed
// and handed over. A fault in the outer structure thus shows before onItem is first called, while
// a fault inside an item shows only when its run is read. onItem has to be callable; onCount may
// be empty.
std::optional<int64_t> forEachItem(const QByteArray &body, const std::function<void(Item &&)> &onItem,
                                   const std::function<void(std::size_t)> &onCount)
{
    return asServerError("item list", [&] {
        SliceReader reader;
        PageScanner page(std::string_view(body.constData(), size_t(body.size())));
        std::optional<int64_t> total;
        bool hasItems = false;
        // The page is walked once, noting runs of neighbouring items of one list (only commas and
        // spaces between them) of up to runBytes of text; the runs are read after the rest of the page
        // has read, each as one array with one pass of the parser: its set-up is paid once per run, its
        // memory follows the run, and nothing is kept per item between the walk and the reading.
        constexpr std::size_t runBytes = 64 * 1024;
        struct Run {
            std::string_view text;
            std::size_t count;
        };
        // The runs are views into body, which the caller's reference must keep alive and unchanged
        // until the last item is read, callbacks included.
        std::vector<Run> runs;
        std::size_t itemCount = 0;
        page.expect('{');
        if (!page.take('}')) {
            do {
                // The key is read as a complete JSON string, so escapes are resolved before
                // matching, and a key without quotes fails in readString.
                const std::string key = reader.read(page.value(), readString);
                page.expect(':');
                if (wireKeyMatches(key, "items")) {
                    hasItems = true;
                    page.expect('[');
                    if (!page.take(']')) {
                        // Starts afresh for each list. Should the page carry two "items" members,
                        // the second gets a run of its own instead of being joined across the text
                        // between them, and the items of both are handed over in page order.
                        bool inList = false;
                        do {
                            const std::string_view item = page.value();
                            ++itemCount;
                            const char *const start = inList ? runs.back().text.data() : nullptr;
                            // The length from the run's first byte to the end of this item, commas
                            // and spaces included. Two neighbours of 40000 bytes joined by a comma
                            // make 80001, more than 65536, so the second starts a new run. An item
                            // larger than the limit still gets a run, alone.
                            const std::size_t joined = start ? std::size_t(item.data() + item.size() - start) : 0;
                            if (start && joined <= runBytes) {
                                runs.back().text = std::string_view(start, joined);
                                ++runs.back().count;
                            } else {
                                runs.push_back({item, 1});
                                inList = true;
                            }
                        } while (page.take(','));
                        page.expect(']');
                    }
                } else if (wireKeyMatches(key, "totalRecordCount")) {
                    reader.read(page.value(), [&](od::value &v) {
                        readOptional(v, total, readInteger);
                        // The value goes into total; the 0 is there only because SliceReader::read
                        // stores what the callable returns.
                        return 0;
                    });
                } else {
                    // A member the page does not declare: checked, not kept.
                    reader.read(page.value(), [](od::value &v) {
                        skipChecked(v);
                        return 0;
                    });
                }
            } while (page.take(','));
            page.expect('}');
        }
        page.skipSpace();
        if (!page.atEnd())
            fail("trailing content");
        // An empty list is a valid page, a page without the member is not. A null list has already
        // failed at the expected '['.
        if (!hasItems)
            fail("no items");
        // Placed after the checks on the page's structure and before the first onItem call; it is
        // also called with 0 for an empty list.
        if (onCount)
            onCount(itemCount);
        // The parser must find as many items in a run as the scanner counted; a difference means
        // the two disagree on where items end, and the body fails. By then the items of this run
        // have already been given to onItem.
        for (const Run &run : runs)
            if (reader.readEach(run.text, [&](od::value &item) { onItem(readItem(item)); }) != run.count)
                fail("items not as the page lists them");
        return total;
    });
}

// Collects in a local record, so when forEachItem throws, the items gathered so far are destroyed
// with it and the caller gets nothing partial.
Items decodeItems(const QByteArray &body)
{
    Items out;
    out.totalRecordCount = forEachItem(body, [&](Item &&item) { out.items.push_back(std::move(item)); });
    return out;
}

// No member is required: {} decodes to a record with nothing set, and it is for the caller to
// decide what it can do without.
PublicInfo decodePublicInfo(const QByteArray &body)
{
    return readBody(body, "public information", [](od::value &top) {
        PublicInfo out;
        forEachField(readObject(top), [&](std::string_view key, od::value &v) {
            if (wireKeyMatches(key, "serverName"))
                readOptional(v, out.serverName, readString);
            else if (wireKeyMatches(key, "version"))
                readOptional(v, out.version, readString);
            else if (wireKeyMatches(key, "id"))
                readOptional(v, out.id, readString);
            else
                return false;
            return true;
        });
        return out;
    });
}

// An absent or null authenticated stays unset, which is distinct from false; callers have to
// handle all three states.
QuickConnect decodeQuickConnect(const QByteArray &body)
{
    return readBody(body, "Quick Connect state", [](od::value &top) {
        QuickConnect out;
        forEachField(readObject(top), [&](std::string_view key, od::value &v) {
            if (wireKeyMatches(key, "code"))
                readOptional(v, out.code, readString);
            else if (wireKeyMatches(key, "secret"))
                readOptional(v, out.secret, readString);
            else if (wireKeyMatches(key, "authenticated"))
                readOptional(v, out.authenticated, readBool);
            else
                return false;
            return true;
        });
        return out;
    });
}

AuthResult decodeAuthResult(const QByteArray &body)
{
    return readBody(body, "sign-in result", [](od::value &top) {
        AuthResult out;
        // Set when the members are seen and tested after the loop, because token and user may come
        // in either order.
        bool hasToken = false, hasUser = false;
        forEachField(readObject(top), [&](std::string_view key, od::value &v) {
            if (wireKeyMatches(key, "accessToken")) {
                out.accessToken = readRequiredString(v, "no access token");
                hasToken = true;
            } else if (wireKeyMatches(key, "user")) {
                if (isNull(v))
                    fail("no user");
                // Declared per user object, so each is judged by itself: if the key came twice,
                // the second object would have to bring both id and name and could not lean on the
                // first.
                bool hasID = false, hasName = false;
                forEachField(readObject(v), [&](std::string_view userKey, od::value &u) {
                    if (wireKeyMatches(userKey, "id")) {
                        out.user.id = readRequiredString(u, "user without id");
                        hasID = true;
                    } else if (wireKeyMatches(userKey, "name")) {
                        out.user.name = readRequiredString(u, "user without name");
                        hasName = true;
                    } else {
                        return false;
                    }
                    return true;
                });
                if (!hasID || !hasName)
                    fail("incomplete user");
                // Reached only when the user is complete, so the test after the outer loop need
                // not look inside out.user again.
                hasUser = true;
            } else
                return false;
            return true;
        });
        if (!hasToken || !hasUser)
            fail("incomplete sign-in result");
        return out;
    });
}

UserData decodeUserData(const QByteArray &body)
{
    return readBody(body, "user data", [](od::value &top) { return readUserDataObject(top); });
}

// Lines keep the order of the array, and each may lack text or start. Absent or null lyrics stay
// unset while [] gives an empty list; a null among the lines fails the body in readObject.
LyricsResponse decodeLyrics(const QByteArray &body)
{
    return readBody(body, "lyrics", [](od::value &top) {
        LyricsResponse out;
        forEachField(readObject(top), [&](std::string_view key, od::value &v) {
            if (wireKeyMatches(key, "lyrics")) {
                readOptional(v, out.lyrics, [](od::value &a) {
                    return readArray(a, [](od::value &lineValue) {
                        LyricLine line;
                        forEachField(readObject(lineValue), [&](std::string_view lineKey, od::value &l) {
                            if (wireKeyMatches(lineKey, "text"))
                                readOptional(l, line.text, readString);
                            else if (wireKeyMatches(lineKey, "start"))
                                readOptional(l, line.start, readInteger);
                            else
                                return false;
                            return true;
                        });
                        return line;
                    });
                });
            } else
                return false;
            return true;
        });
        return out;
    });
}

PlaylistCreated decodePlaylistCreated(const QByteArray &body)
{
    return readBody(body, "created playlist", [](od::value &top) {
        PlaylistCreated out;
        // As in readItem, a null id fails at once with the same reason, and the flag covers an
        // answer without the key, so the caller always gets an id that was present as a string.
        bool hasID = false;
        forEachField(readObject(top), [&](std::string_view key, od::value &v) {
            if (wireKeyMatches(key, "id")) {
                out.id = readRequiredString(v, "no id");
                hasID = true;
            } else
                return false;
            return true;
        });
        if (!hasID)
            fail("no id");
        return out;
    });
}

} // namespace ostrel::Wire
