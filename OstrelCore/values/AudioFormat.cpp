/*
 * Builds normalised formats and classifies codecs against two fixed tables. make() lower-cases the
 * names first and then derives a missing lossless flag from the stored codec. isNative() hands the
 * stored codec on unchanged, so it depends on that normalisation having taken place.
 */
#include "OstrelCore/values/AudioFormat.h"

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

// The unsigned char parameter keeps bytes above 127 positive; they fall outside A to Z and pass
// through unchanged, so UTF-8 text survives.
std::string lowered(std::string text)
{
    // ASCII lower-casing: codec and container names are ASCII identifiers.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

constexpr std::array<std::string_view, 9> losslessCodecs{"flac", "alac", "ape",  "wavpack", "wv",
                                                         "tta",  "wav",  "aiff", "aif"};
// Neither table contains the other: aac and mp3 are native yet lossy, ape and tta lossless yet not
// native.
constexpr std::array<std::string_view, 7> nativeCodecs{"flac", "alac", "aac", "mp3", "wav", "aiff", "aif"};

bool contains(const auto &table, std::string_view codec)
{
    return std::find(table.begin(), table.end(), codec) != table.end();
}

} // namespace

AudioFormat AudioFormat::make(std::optional<std::string> codec, std::optional<std::string> container,
                              std::optional<int64_t> bitDepth, std::optional<int64_t> sampleRate,
                              std::optional<int64_t> bitrate, std::optional<bool> isLossless)
{
    AudioFormat format;
    if (codec)
        format.codec = lowered(std::move(*codec));
    if (container)
        format.container = lowered(std::move(*container));
    format.bitDepth = bitDepth;
    format.sampleRate = sampleRate;
    format.bitrate = bitrate;
    // A given flag wins even when it is false: "FLAC" alone yields true, "FLAC" with false stays
    // false, and no codec with no flag yields false.
    format.isLossless = isLossless ? *isLossless : isLosslessCodec(format.codec);
    return format;
}

bool AudioFormat::isLosslessCodec(const std::optional<std::string> &codec)
{
    if (!codec)
        return false;
    // Lower-cases again because the argument need not come from make(): "DSD64" becomes "dsd64"
    // and matches by prefix.
    const std::string name = lowered(*codec);
    return name.starts_with("pcm") || name.starts_with("dsd") || contains(losslessCodecs, name);
}

bool AudioFormat::isNativeCodec(std::string_view codec)
{
    return codec.starts_with("pcm") || contains(nativeCodecs, codec);
}

bool AudioFormat::isNative() const
{
    return codec && isNativeCodec(*codec);
}

} // namespace ostrel
