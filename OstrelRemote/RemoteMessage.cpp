/*
 * Converts between a RemoteMessage and the JSON bytes of one frame payload, reporting parse errors
 * as JsonError.
 */
#include "OstrelRemote/RemoteMessage.h"

namespace ostrel {

QByteArray encodeRemoteMessage(const RemoteMessage &message)
{
    const std::string text = encodeJson(message);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

RemoteMessage decodeRemoteMessage(const QByteArray &payload)
{
    Json json;
    try {
        // The parser calls this while it reads, so text nested too deeply is given up before its
        // whole tree has been built.
        const auto depthLimit = [](int depth, Json::parse_event_t, Json &) {
            if (depth > remoteMessageMaxDepth)
                throw JsonError("The message is nested too deeply.");
            return true;
        };
        json = Json::parse(payload.cbegin(), payload.cend(), depthLimit);
    } catch (const Json::exception &error) {
        throw JsonError(std::string("The given data was not valid JSON. ") + error.what());
    }
    return fromJson<RemoteMessage>(json);
}

} // namespace ostrel
