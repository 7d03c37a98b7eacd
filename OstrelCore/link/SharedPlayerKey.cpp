/*
 * Makes, parses and prints the play-on key. The private constructor checks no length, so random(),
 * fromData() and fromBase64() each settle it first. Reading JSON goes through fromBase64() and is
 * just as strict, while toString() and the stream operator go through description(), which does
 * not touch the bytes.
 */
#include "OstrelCore/link/SharedPlayerKey.h"

#include <QRandomGenerator>

#include <ostream>

namespace ostrel {

namespace {

constexpr std::size_t base64Length = 44;

} // namespace

SharedPlayerKey SharedPlayerKey::random()
{
    QByteArray bytes(byteCount, '\0');
    auto *generator = QRandomGenerator::system();
    // bounded(256) excludes its upper limit, so each byte can take any value from 0 to 255.
    for (int i = 0; i < byteCount; ++i)
        bytes[i] = static_cast<char>(generator->bounded(256));
    return SharedPlayerKey(std::move(bytes));
}

std::optional<SharedPlayerKey> SharedPlayerKey::fromData(const QByteArray &data)
{
    if (data.size() != byteCount)
        return std::nullopt;
    return SharedPlayerKey(data);
}

std::optional<SharedPlayerKey> SharedPlayerKey::fromBase64(std::string_view text)
{
    // 32 bytes encode as ten full groups of three (40 characters), then two bytes as three
    // characters and one "=": 44.
    if (text.size() != base64Length)
        return std::nullopt;
    const QByteArray encoded(text.data(), static_cast<qsizetype>(text.size()));
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // The text length alone does not prove the size: 44 characters decode to 33 bytes without
    // padding and to 31 with "==".
    if (!decoded || decoded.decoded.size() != byteCount)
        return std::nullopt;
    // Only the canonical text encodes back to itself: this refuses whitespace, the URL-safe alphabet, a
    // missing "=" and stray bits in the last data character alike.
    if (decoded.decoded.toBase64() != encoded)
        return std::nullopt;
    return SharedPlayerKey(std::move(decoded.decoded));
}

std::string SharedPlayerKey::base64() const
{
    return m_bytes.toBase64().toStdString();
}

std::string SharedPlayerKey::description() const
{
    return "SharedPlayerKey(<redacted>)";
}

std::string toString(const SharedPlayerKey &key)
{
    return key.description();
}

std::ostream &operator<<(std::ostream &os, const SharedPlayerKey &key)
{
    return os << key.description();
}

Json JsonCodec<SharedPlayerKey>::write(const SharedPlayerKey &key)
{
    return Json(key.base64());
}

SharedPlayerKey JsonCodec<SharedPlayerKey>::read(const Json &in)
{
    const std::string &text = json_detail::readString(in);
    if (auto key = SharedPlayerKey::fromBase64(text))
        return *std::move(key);
    json_detail::fail("not a 32-byte key");
}

} // namespace ostrel
