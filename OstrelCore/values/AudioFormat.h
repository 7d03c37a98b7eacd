#pragma once
// AudioFormat: the encoding of one audio file or stream. Made through make() (the normalising
// initialiser: lower-cases codec and container, derives the lossless flag from the codec when none
// is given); reading JSON takes every value as written.
#include "OstrelCore/json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct AudioFormat {
    std::optional<std::string> codec{};
    std::optional<std::string> container{};
    std::optional<int64_t> bitDepth{};
    std::optional<int64_t> sampleRate{}; // Hz
    std::optional<int64_t> bitrate{};    // bits per second
    bool isLossless = false;

    // The normalising initialiser.
    static AudioFormat make(std::optional<std::string> codec, std::optional<std::string> container = std::nullopt,
                            std::optional<int64_t> bitDepth = std::nullopt,
                            std::optional<int64_t> sampleRate = std::nullopt,
                            std::optional<int64_t> bitrate = std::nullopt,
                            std::optional<bool> isLossless = std::nullopt);

    // False without a codec; else the lower-cased codec begins with "pcm" or "dsd" or is one of the
    // nine lossless codecs (flac, alac, ape, wavpack, wv, tta, wav, aiff, aif).
    static bool isLosslessCodec(const std::optional<std::string> &codec);
    // The codec as stored begins with "pcm" or is one of flac, alac, aac, mp3, wav, aiff, aif. Not
    // lower-cased: a codec read from JSON in capitals is not native.
    static bool isNativeCodec(std::string_view codec);
    bool isNative() const;

    bool operator==(const AudioFormat &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{
            jsonField("codec", &AudioFormat::codec),       jsonField("container", &AudioFormat::container),
            jsonField("bitDepth", &AudioFormat::bitDepth), jsonField("sampleRate", &AudioFormat::sampleRate),
            jsonField("bitrate", &AudioFormat::bitrate),   jsonField("isLossless", &AudioFormat::isLossless)};
    }
};

} // namespace ostrel
