#pragma once
// The strict JSON codec of our stored and sent forms, with field-driven hashing.
//
// HOW-TO
// ------
// 1. A record: a plain struct whose static fields() lists every member once, in declaration order,
//    with its JSON name. std::optional members are optional (omitted when absent, read as absent
//    when missing or null); every other member is required. Default operator== does equality.
//
//      struct Artwork {
//          ItemID item;
//          std::string tag;
//          bool operator==(const Artwork &) const = default;
//          static constexpr auto fields() {
//              return std::tuple{jsonField("item", &Artwork::item), jsonField("tag", &Artwork::tag)};
//          }
//      };
//
// 2. An enumeration with raw texts: an enum class plus an enumTable() overload found by ADL (a free
//    function beside the enum, or a friend inside the class that nests it). Written as its raw text.
//
//      enum class Quality { original, high, medium, low };
//      constexpr auto enumTable(Quality) {
//          return makeEnumTable<Quality>({{Quality::original, "original"}, {Quality::high, "high"}, ...});
//      }
//      rawValue(Quality::high) == "high";  fromRawValue<Quality>("high") == Quality::high;
//      allCases<Quality>() lists the table's cases in order.
//
// 3. An enumeration with payloads: one record per case (its payload fields named "_0", "_1" or by
//    label), a Kind enum in case order, caseNames in case order, and the variant in `value`.
//    Written as {"<case name>": {<case record>}}; reading demands exactly one case-name member.
//
//      struct MixSeed {
//          struct Track { ItemID _0; bool operator==(const Track &) const = default;
//                         static constexpr auto fields() { return std::tuple{jsonField("_0", &Track::_0)}; } };
//          ...
//          enum class Kind { track, album, ... };
//          static constexpr std::array caseNames{"track", "album", ...};
//          std::variant<Track, Album, ...> value;
//          Kind kind() const { return Kind(value.index()); }
//          bool operator==(const MixSeed &) const = default;
//      };
//      MixSeed seed{MixSeed::Album{id}};  caseName(seed) == "album";
//
// 4. Use: encodeJson(value) -> std::string; decodeJson<T>(text) -> T, throwing JsonError;
//    toJson / fromJson<T> work on nlohmann::json for embedding in other documents.
//    std::unordered_set<T> / std::unordered_map<T, V> work for every record and payload enumeration
//    (std::hash is provided from fields(); 0.0 and -0.0 hash alike). hashOf(value) gives the same.
//
// Value forms: std::string = string; int64_t (any integral) = integer (1.5 and "1" are refused, 2.0 is
// taken as 2); double = any number (writing NaN or infinity fails); bool = true/false only; Date = a
// number of seconds since 2001-01-01T00:00:00Z, fraction kept; QUuid = upper-case hyphenated text;
// QUrl = its full text (a text that is not a valid URL fails); std::vector = array;
// std::map<std::string, V> = object. Members a record does not name are ignored on reading.
// A type with another form specialises JsonCodec<T> { static Json write(const T&); static T read(const Json&); }.
#include "OstrelCore/values/Date.h"

#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel {

using Json = nlohmann::json;

// A value that does not decode (or encode). what() is the reason alone; path() tells where.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const std::string &reason, std::string path = {});
    // Where the failure was met: "entries[2].track.id()"; empty at the top.
    const std::string &path() const { return m_path; }
    // "entries[2].track.id(): No value for required member \"rawValue\"." for logs.
    std::string describe() const;
    // Used while unwinding: adds an outer member name or array index in front of the path.
    void prependMember(std::string_view name);
    void prependIndex(std::size_t index);

private:
    std::string m_path;
};

// The message of a payload enumeration with zero or several case members.
inline constexpr std::string_view invalidCaseCountMessage = "Invalid number of keys found, expected one.";

// ---- enumerations with raw texts -------------------------------------------------------------

template <typename E>
struct EnumName {
    E value;
    std::string_view raw;
};

template <typename E, std::size_t N>
constexpr std::array<EnumName<E>, N> makeEnumTable(const EnumName<E> (&items)[N])
{
    std::array<EnumName<E>, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = items[i];
    return table;
}

template <typename E>
concept RawEnum = std::is_enum_v<E> && requires(E e)
{
    enumTable(e);
};

template <RawEnum E>
constexpr std::string_view rawValue(E value)
{
    for (const auto &entry : enumTable(E{}))
        if (entry.value == value)
            return entry.raw;
    return {};
}

// Exactly one of the raw texts (case-sensitive) gives its case; any other text gives none.
template <RawEnum E>
constexpr std::optional<E> fromRawValue(std::string_view raw)
{
    for (const auto &entry : enumTable(E{}))
        if (entry.raw == raw)
            return entry.value;
    return std::nullopt;
}

template <RawEnum E>
constexpr auto allCases()
{
    constexpr auto table = enumTable(E{});
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].value;
    return cases;
}

// ---- records --------------------------------------------------------------------------------

template <typename T, typename M>
struct JsonField {
    const char *name;
    M T::*member;
    using Owner = T;
    using Type = M;
};

template <typename T, typename M>
constexpr JsonField<T, M> jsonField(const char *name, M T::*member)
{
    return {name, member};
}

template <typename T>
concept JsonRecord = requires
{
    T::fields();
};

namespace json_detail {
template <typename T>
struct IsVariant : std::false_type {};
template <typename... A>
struct IsVariant<std::variant<A...>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename V, typename C, typename A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};
} // namespace json_detail

template <typename T>
concept PayloadEnum = requires(const T &t)
{
    T::caseNames;
    t.value.index();
}
&&json_detail::IsVariant<decltype(T::value)>::value;

template <PayloadEnum T>
constexpr std::string_view caseName(const T &value)
{
    return T::caseNames[value.value.index()];
}

// Specialise for a type with a form of its own.
template <typename T>
struct JsonCodec;

template <typename T>
concept CustomJson = requires(const T &t, const Json &j)
{
    {
        JsonCodec<T>::write(t)
        } -> std::same_as<Json>;
    {
        JsonCodec<T>::read(j)
        } -> std::same_as<T>;
};

// ---- the codec ------------------------------------------------------------------------------

namespace json_detail {

[[noreturn]] void typeMismatch(const char *expected, const Json &found);
[[noreturn]] void fail(const std::string &reason);

// Runs fn; a JsonError escaping it gets the member name, or the array index, put in front of its path.
template <typename Fn>
decltype(auto) withinMember(std::string_view name, Fn &&fn)
{
    try {
        return std::forward<Fn>(fn)();
    } catch (JsonError &error) {
        error.prependMember(name);
        throw;
    }
}

template <typename Fn>
decltype(auto) withinIndex(std::size_t index, Fn &&fn)
{
    try {
        return std::forward<Fn>(fn)();
    } catch (JsonError &error) {
        error.prependIndex(index);
        throw;
    }
}

Json writeDouble(double value);
double readDouble(const Json &in);
int64_t readInteger(const Json &in);
Json writeUuid(const QUuid &value);
QUuid readUuid(const Json &in);
Json writeUrl(const QUrl &value);
QUrl readUrl(const Json &in);
const std::string &readString(const Json &in);
bool readBool(const Json &in);

template <typename T>
Json write(const T &value);
template <typename T>
T read(const Json &in);

template <typename T>
Json writeRecord(const T &value)
{
    Json out = Json::object();
    std::apply(
        [&](const auto &...field) {
            (
                [&] {
                    const auto &member = value.*(field.member);
                    using M = std::remove_cvref_t<decltype(member)>;
                    withinMember(field.name, [&] {
                        if constexpr (IsOptional<M>::value) {
                            if (member)
                                out[field.name] = write(*member);
                        } else {
                            out[field.name] = write(member);
                        }
                    });
                }(),
                ...);
        },
        T::fields());
    return out;
}

template <typename T>
T readRecord(const Json &in)
{
    if (!in.is_object())
        typeMismatch("an object", in);
    T out{};
    std::apply(
        [&](const auto &...field) {
            (
                [&] {
                    auto &member = out.*(field.member);
                    using M = std::remove_cvref_t<decltype(member)>;
                    const auto found = in.find(field.name);
                    withinMember(field.name, [&] {
                        if constexpr (IsOptional<M>::value) {
                            if (found == in.end() || found->is_null())
                                member.reset();
                            else
                                member = read<typename M::value_type>(*found);
                        } else {
                            if (found == in.end())
                                fail(std::string("No value for required member \"") + field.name + "\".");
                            if (found->is_null())
                                fail(std::string("Null where a value is required for member \"") + field.name + "\".");
                            member = read<M>(*found);
                        }
                    });
                }(),
                ...);
        },
        T::fields());
    return out;
}

template <typename T, std::size_t I = 0>
T readCase(std::size_t index, const Json &in)
{
    using Variant = decltype(T::value);
    if constexpr (I < std::variant_size_v<Variant>) {
        if (index == I) {
            using Case = std::variant_alternative_t<I, Variant>;
            T out{};
            out.value.template emplace<I>(read<Case>(in));
            return out;
        }
        return readCase<T, I + 1>(index, in);
    } else {
        fail("Unknown case.");
    }
}

template <typename T>
Json writePayloadEnum(const T &value)
{
    const std::string name(caseName(value));
    Json out = Json::object();
    out[name] =
        withinMember(name, [&] { return std::visit([](const auto &payload) { return write(payload); }, value.value); });
    return out;
}

template <typename T>
T readPayloadEnum(const Json &in)
{
    if (!in.is_object())
        typeMismatch("an object", in);
    std::size_t found = 0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < T::caseNames.size(); ++i) {
        if (in.contains(T::caseNames[i])) {
            ++found;
            index = i;
        }
    }
    if (found != 1)
        fail(std::string(invalidCaseCountMessage));
    const char *name = T::caseNames[index];
    return withinMember(name, [&] { return readCase<T>(index, in.at(name)); });
}

template <typename T>
Json write(const T &value)
{
    if constexpr (CustomJson<T>) {
        return JsonCodec<T>::write(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return Json(value);
    } else if constexpr (std::is_integral_v<T>) {
        return Json(static_cast<int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return writeDouble(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, Date>) {
        return writeDouble(value.seconds);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return writeUuid(value);
    } else if constexpr (std::is_same_v<T, QUrl>) {
        return writeUrl(value);
    } else if constexpr (RawEnum<T>) {
        return Json(std::string(rawValue(value)));
    } else if constexpr (IsOptional<T>::value) {
        return value ? write(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (std::size_t i = 0; i < value.size(); ++i)
            out.push_back(withinIndex(i, [&] { return write(value[i]); }));
        return out;
    } else if constexpr (IsStringMap<T>::value) {
        Json out = Json::object();
        // No structured binding: clang 14, which builds the fuzzers, cannot capture one in a lambda.
        for (const auto &entry : value)
            out[entry.first] = withinMember(entry.first, [&] { return write(entry.second); });
        return out;
    } else if constexpr (PayloadEnum<T>) {
        return writePayloadEnum(value);
    } else if constexpr (JsonRecord<T>) {
        return writeRecord(value);
    } else {
        static_assert(sizeof(T) == 0, "this type has no JSON form: add fields(), enumTable() or JsonCodec<T>");
    }
}

template <typename T>
T read(const Json &in)
{
    if constexpr (CustomJson<T>) {
        return JsonCodec<T>::read(in);
    } else if constexpr (std::is_same_v<T, bool>) {
        return readBool(in);
    } else if constexpr (std::is_integral_v<T>) {
        const int64_t whole = readInteger(in);
        if constexpr (!std::is_same_v<T, int64_t>) {
            if (!std::in_range<T>(whole))
                fail("Number " + std::to_string(whole) + " does not fit.");
        }
        return static_cast<T>(whole);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(readDouble(in));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return readString(in);
    } else if constexpr (std::is_same_v<T, Date>) {
        return Date{readDouble(in)};
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return readUuid(in);
    } else if constexpr (std::is_same_v<T, QUrl>) {
        return readUrl(in);
    } else if constexpr (RawEnum<T>) {
        const std::string &text = readString(in);
        if (const auto value = fromRawValue<T>(text))
            return *value;
        fail("Unknown value \"" + text + "\".");
    } else if constexpr (IsOptional<T>::value) {
        if (in.is_null())
            return std::nullopt;
        return read<typename T::value_type>(in);
    } else if constexpr (IsVector<T>::value) {
        if (!in.is_array())
            typeMismatch("an array", in);
        T out;
        out.reserve(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            out.push_back(withinIndex(i, [&] {
                if (in[i].is_null() && !IsOptional<typename T::value_type>::value)
                    fail("Null where a value is required.");
                return read<typename T::value_type>(in[i]);
            }));
        }
        return out;
    } else if constexpr (IsStringMap<T>::value) {
        if (!in.is_object())
            typeMismatch("an object", in);
        T out;
        for (auto it = in.begin(); it != in.end(); ++it)
            out.emplace(it.key(), withinMember(it.key(), [&] { return read<typename T::mapped_type>(it.value()); }));
        return out;
    } else if constexpr (PayloadEnum<T>) {
        return readPayloadEnum<T>(in);
    } else if constexpr (JsonRecord<T>) {
        return readRecord<T>(in);
    } else {
        static_assert(sizeof(T) == 0, "this type has no JSON form: add fields(), enumTable() or JsonCodec<T>");
    }
}

Json parse(std::string_view text);
std::string dump(const Json &json);

} // namespace json_detail

template <typename T>
Json toJson(const T &value)
{
    return json_detail::write(value);
}

template <typename T>
T fromJson(const Json &json)
{
    return json_detail::read<T>(json);
}

// Fails with JsonError when a value cannot be written (NaN, infinity, text that is not UTF-8).
template <typename T>
std::string encodeJson(const T &value)
{
    return json_detail::dump(toJson(value));
}

// Fails with JsonError when the text is not JSON or does not hold a T.
template <typename T>
T decodeJson(std::string_view text)
{
    return fromJson<T>(json_detail::parse(text));
}

// ---- hashing --------------------------------------------------------------------------------

inline std::size_t hashCombine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <typename T>
std::size_t hashOf(const T &value);

namespace json_detail {
template <typename T>
std::size_t hashFields(const T &value)
{
    std::size_t seed = 0;
    std::apply([&](const auto &...field) { ((seed = hashCombine(seed, hashOf(value.*(field.member)))), ...); },
               T::fields());
    return seed;
}
} // namespace json_detail

// Follows the fields: equal values hash alike; 0.0 and -0.0 hash alike.
template <typename T>
std::size_t hashOf(const T &value)
{
    if constexpr (std::is_floating_point_v<T>) {
        const double normalised = value == 0 ? 0.0 : static_cast<double>(value);
        return std::hash<double>{}(normalised);
    } else if constexpr (std::is_same_v<T, Date>) {
        return hashOf(value.seconds);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return static_cast<std::size_t>(qHash(value));
    } else if constexpr (std::is_same_v<T, QUrl>) {
        return static_cast<std::size_t>(qHash(value));
    } else if constexpr (std::is_enum_v<T>) {
        return std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (json_detail::IsOptional<T>::value) {
        return value ? hashCombine(1, hashOf(*value)) : 0;
    } else if constexpr (json_detail::IsVector<T>::value) {
        std::size_t seed = std::hash<std::size_t>{}(value.size());
        for (const auto &element : value)
            seed = hashCombine(seed, hashOf(element));
        return seed;
    } else if constexpr (json_detail::IsStringMap<T>::value) {
        std::size_t seed = std::hash<std::size_t>{}(value.size());
        for (const auto &[key, element] : value)
            seed = hashCombine(hashCombine(seed, std::hash<std::string>{}(key)), hashOf(element));
        return seed;
    } else if constexpr (PayloadEnum<T>) {
        return hashCombine(std::hash<std::size_t>{}(value.value.index()),
                           std::visit([](const auto &payload) { return hashOf(payload); }, value.value));
    } else if constexpr (JsonRecord<T>) {
        return json_detail::hashFields(value);
    } else {
        return std::hash<T>{}(value);
    }
}

} // namespace ostrel

// Hashing for every record and payload enumeration of ours, so they key unordered containers.
template <typename T>
requires(ostrel::JsonRecord<T> || ostrel::PayloadEnum<T>) struct std::hash<T> {
    std::size_t operator()(const T &value) const noexcept { return ostrel::hashOf(value); }
};

template <>
struct std::hash<ostrel::Date> {
    std::size_t operator()(ostrel::Date value) const noexcept { return ostrel::hashOf(value); }
};
