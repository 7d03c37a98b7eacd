/*
 * Names containers and recognises them from leading bytes. Signatures are tried first and the hint
 * is consulted only when none matches, so a misleading extension cannot override a recognised
 * signature. Empty data simply fails the tests and falls through to the hint, then to unknown.
 */
#include "OstrelAudio/io/AudioContainer.h"

#include <algorithm>
#include <cctype>

namespace ostrel {

std::string_view rawValue(AudioContainer container)
{
    switch (container) {
    case AudioContainer::mp4:
        return "mp4";
    case AudioContainer::flac:
        return "flac";
    case AudioContainer::mp3:
        return "mp3";
    case AudioContainer::adts:
        return "adts";
    case AudioContainer::wav:
        return "wav";
    case AudioContainer::aiff:
        return "aiff";
    case AudioContainer::unknown:
        return "unknown";
    }
    // Reached only by a value outside the named cases.
    return "unknown";
}

AudioContainer sniffContainer(const QByteArray &head, const std::optional<std::string> &hint)
{
    const QByteArray bytes = head.left(16);
    // A test at position p with text X fails when fewer than p + |X| bytes are there.
    auto at = [&bytes](qsizetype p, std::string_view text) {
        if (bytes.size() < p + qsizetype(text.size()))
            return false;
        return std::equal(text.begin(), text.end(), bytes.constData() + p);
    };
    // The cast matters because char may be signed, and 0xFF would then compare as -1. There is no
    // bounds check here, so callers test the size first.
    auto byteAt = [&bytes](qsizetype p) { return uint8_t(bytes[p]); };

    // An MP4 box begins with a four-byte size, so its type sits at offset 4.
    if (at(4, "ftyp") || at(4, "moov") || at(4, "styp") || at(4, "moof"))
        return AudioContainer::mp4;
    if (at(0, "fLaC"))
        return AudioContainer::flac;
    if (at(0, "RIFF") && at(8, "WAVE"))
        return AudioContainer::wav;
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC")))
        return AudioContainer::aiff;
    if (at(0, "ID3"))
        return AudioContainer::mp3;
    if (bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) >= 0xF0) {
        // The mask picks the two layer bits, which are zero in ADTS. A second byte of 0xFB gives
        // 0x02 and means mp3; 0xF1 gives 0 and means adts.
        const bool hasMpegLayer = (byteAt(1) & 0x06) != 0;
        return hasMpegLayer ? AudioContainer::mp3 : AudioContainer::adts;
    }
    if (!hint)
        return AudioContainer::unknown;

    std::string lowered = *hint;
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (lowered == "m4a" || lowered == "mp4" || lowered == "m4b" || lowered == "alac")
        return AudioContainer::mp4;
    if (lowered == "flac")
        return AudioContainer::flac;
    if (lowered == "mp3")
        return AudioContainer::mp3;
    if (lowered == "aac" || lowered == "adts")
        return AudioContainer::adts;
    if (lowered == "wav")
        return AudioContainer::wav;
    if (lowered == "aif" || lowered == "aiff")
        return AudioContainer::aiff;
    return AudioContainer::unknown;
}

} // namespace ostrel
