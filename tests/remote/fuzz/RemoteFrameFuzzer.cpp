// libFuzzer target for what a play-on peer can send: any bytes, cut into chunks of sizes the input
// chooses, go through the frame reader, and every payload through the message decoder. A decoded message
// must encode again and decode to an equal message. Only RemoteFrameError (and the reader then stops,
// as the connection closes) and JsonError may end a step; any other exception, a crash, undefined
// behaviour or an allocation past the fuzzer's limit is a finding.
#include "OstrelRemote/RemoteFrame.h"
#include "OstrelRemote/RemoteMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ostrel;
    if (size == 0)
        return 0;
    // The first byte picks the chunk size (1 to 256 bytes): frames split anywhere.
    const qsizetype chunkSize = qsizetype(data[0]) + 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FrameReader reader;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize) {
        std::vector<QByteArray> payloads;
        try {
            payloads = reader.feed(bytes.mid(at, chunkSize));
        } catch (const RemoteFrameError &) {
            break;
        }
        for (const QByteArray &payload : payloads) {
            try {
                const RemoteMessage message = decodeRemoteMessage(payload);
                if (!(decodeRemoteMessage(encodeRemoteMessage(message)) == message))
                    std::abort();
            } catch (const JsonError &) {
            }
        }
    }
    // The whole input as one payload too (the decoder alone, without framing).
    try {
        decodeRemoteMessage(bytes);
    } catch (const JsonError &) {
    }
    return 0;
}
