#pragma once
// Quality: the delivery level chosen for streams and downloads. Delivery: what a quality means for
// one file (play as stored, or transcode to AAC at kbps). PlaybackDevice: who will play it.
//
//   delivery(quality, device, format)  -- the rule (on watch, original counts as high):
//     native lossless file:  original as stored, high/medium/low AAC 256/192/128
//     native lossy file:     as stored at every quality (never transcoded)
//     no format/codec, or another codec: AAC 256/256/192/128
//   nativeLosslessDelivery(quality)   -- the first column alone.
#include "OstrelCore/values/AudioFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace ostrel {

enum class Quality { original, high, medium, low };
constexpr auto enumTable(Quality)
{
    return makeEnumTable<Quality>(
        {{Quality::original, "original"}, {Quality::high, "high"}, {Quality::medium, "medium"}, {Quality::low, "low"}});
}

enum class PlaybackDevice { phone, watch };

// No JSON form.
struct Delivery {
    struct Aac {
        int64_t kbps = 0;
        bool operator==(const Aac &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("kbps", &Aac::kbps)}; }
    };
    struct AsStored {
        bool operator==(const AsStored &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };

    enum class Kind { aac, asStored };
    static constexpr std::array caseNames{"aac", "asStored"};
    std::variant<Aac, AsStored> value;

    static Delivery aac(int64_t kbps) { return Delivery{Aac{kbps}}; }
    static Delivery asStored() { return Delivery{AsStored{}}; }

    Kind kind() const { return Kind(value.index()); }
    // The AAC bit rate, none for asStored.
    std::optional<int64_t> kbps() const
    {
        if (const auto *aac = std::get_if<Aac>(&value))
            return aac->kbps;
        return std::nullopt;
    }

    bool operator==(const Delivery &) const = default;
};

Delivery delivery(Quality quality, PlaybackDevice device, const std::optional<AudioFormat> &format);
Delivery nativeLosslessDelivery(Quality quality);

} // namespace ostrel
