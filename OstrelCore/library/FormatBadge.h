#pragma once
// FormatBadge: the short text that names a format ("FLAC 44.1 / 16", "AAC 256 kbps", "Mixed formats",
// "AAC 256 kbps · from FLAC"), shown for the playing item, an album and a track table row.
// Also levellingGain, the gain the player hands the engine for a track when levelling is on.
// No JSON form.
#include "OstrelCore/values/AudioFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct FormatBadge {
    std::string text;

    bool operator==(const FormatBadge &) const = default;
    static constexpr auto fields() { return std::tuple{jsonField("text", &FormatBadge::text)}; }

    // The badge of a list of formats (one per track). Absent formats and formats without a codec
    // are dropped; none left gives no badge. "Mixed formats" when a codec differs from the first
    // one's, or (first one lossless) a bit depth or sample rate differs. Lossless: the codec name,
    // then " <kHz>" and " / <bit depth>" when known. Lossy: the codec name, then " <kbps> kbps" from
    // the mean of the known bit rates, rounded half away from zero.
    static std::optional<FormatBadge> from(const std::vector<std::optional<AudioFormat>> &formats);

    // The badge of the delivered format; for a transcode whose stored format has a codec,
    // followed by " · from " and the stored codec's name.
    static std::optional<FormatBadge> forPlayback(const AudioFormat &delivered,
                                                  const std::optional<AudioFormat> &stored, bool isTranscode);
};

// "PCM" for a codec beginning with "pcm", otherwise the codec in capitals.
std::string codecName(const std::string &codec);

// The whole kilohertz, and "." with the hundreds digit when the rest is 100 Hz or more (truncated):
// 44100 gives "44.1", 48000 "48", 22050 "22", 44999 "44.9".
std::string kilohertzText(int64_t sampleRate);

// The gain to apply in dB: min(gain + 4, 0); absent for an absent, infinite or NaN gain.
std::optional<double> levellingGain(std::optional<double> gainDB);

} // namespace ostrel
