#include "OstrelJellyfin/RequestText.h"

#include "OstrelCore/values/ServerError.h"

namespace ostrel {

QByteArray percentEncodeUnreserved(std::string_view text)
{
    // QByteArray::toPercentEncoding leaves exactly the unreserved set (ALPHA DIGIT - . _ ~) alone.
    return QByteArray(text.data(), qsizetype(text.size())).toPercentEncoding();
}

QByteArray pathSegment(std::string_view text)
{
    // "%2E" would be read back as "." by URL handling on either side, so a dot segment cannot be
    // made safe by encoding: no item has such an id.
    if (text == "." || text == "..")
        throw ServerError::notFound();
    return percentEncodeUnreserved(text);
}

QByteArray endpointPath(std::initializer_list<std::string_view> encodedSegments)
{
    QByteArray path;
    for (std::string_view segment : encodedSegments) {
        path += '/';
        path += QByteArray(segment.data(), qsizetype(segment.size()));
    }
    return path;
}

std::string cleanHeaderValue(std::string_view text)
{
    std::string cleaned;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of multi-byte UTF-8 sequences are all 0x80 and above, so whole non-ASCII scalars go.
        if (byte >= 0x20 && byte <= 0x7E && c != '"')
            cleaned += c;
    }
    return cleaned.empty() ? std::string("Ostrel") : cleaned;
}

bool isSendableToken(std::string_view token)
{
    for (char c : token) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"')
            return false;
    }
    return true;
}

std::string authorizationValue(std::string_view deviceName, std::string_view deviceID, std::string_view appVersion,
                               const std::optional<std::string> &token)
{
    std::string value = "MediaBrowser Client=\"Ostrel\", Device=\"" + cleanHeaderValue(deviceName) + "\", DeviceId=\"" +
                        cleanHeaderValue(deviceID) + "\", Version=\"" + cleanHeaderValue(appVersion) + "\"";
    if (token)
        value += ", Token=\"" + *token + "\"";
    return value;
}

} // namespace ostrel
