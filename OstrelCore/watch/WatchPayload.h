#pragma once
// WatchPayload: a record that travels over the watch link, under the static `key` that names its one
// entry in a message dictionary (a string-keyed dictionary of values of any kind, QVariantMap here; a
// payload's entry holds its JSON bytes as a QByteArray).
//
// The desktop application never sends or receives a payload: its watch link is a stub. The forms are
// kept exact because the other members of the family read and write them.
//
// - watchMessage(payload): a new dictionary with exactly the entry key -> JSON bytes. Throws JsonError
//   when the payload cannot be encoded (a number that is not finite).
// - decodedWatchPayload<T>(message): the payload under T::key, or none when the entry is missing, is not
//   bytes, or does not decode. Never throws; entries under other keys are ignored.
// - encodedWatchPayload(payload): the JSON bytes alone (throws JsonError like watchMessage).
// - decodedWatchPayload<T>(bytes): the payload decoded from JSON bytes, or none. Never throws.
// Dropped decoding failures are logged at debug level under "watch".
#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/system/Log.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <concepts>
#include <optional>
#include <string_view>

namespace ostrel {

// A copy of the JSON object in with member set to fallback when it is missing or null: the read default
// of a payload member that is always written. Fails like a record read when in is not an object.
inline Json withMemberDefault(const Json &in, const char *member, Json fallback)
{
    if (!in.is_object())
        json_detail::typeMismatch("an object", in);
    Json copy = in;
    const auto found = copy.find(member);
    if (found == copy.end() || found->is_null())
        copy[member] = std::move(fallback);
    return copy;
}

template <typename T>
concept WatchPayload = requires
{
    {
        T::key
        } -> std::convertible_to<std::string_view>;
    fromJson<T>(Json{});
    toJson(T{});
};

template <WatchPayload T>
QByteArray encodedWatchPayload(const T &payload)
{
    return QByteArray::fromStdString(encodeJson(payload));
}

template <WatchPayload T>
std::optional<T> decodedWatchPayload(const QByteArray &bytes)
{
    try {
        return decodeJson<T>(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const JsonError &error) {
        log::debug("watch", std::string("dropped a ") + std::string(T::key) + " payload: " + error.describe());
        return std::nullopt;
    }
}

template <WatchPayload T>
QVariantMap watchMessage(const T &payload)
{
    QVariantMap message;
    message.insert(
        QString::fromUtf8(std::string_view(T::key).data(), static_cast<qsizetype>(std::string_view(T::key).size())),
        QVariant(encodedWatchPayload(payload)));
    return message;
}

template <WatchPayload T>
std::optional<T> decodedWatchPayload(const QVariantMap &message)
{
    const std::string_view key(T::key);
    const auto found = message.constFind(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    if (found == message.constEnd())
        return std::nullopt;
    if (found->typeId() != QMetaType::QByteArray) {
        log::debug("watch", std::string("dropped a ") + std::string(key) + " entry that is not bytes");
        return std::nullopt;
    }
    return decodedWatchPayload<T>(found->toByteArray());
}

} // namespace ostrel
