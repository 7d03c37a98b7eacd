/*
 * Decides from quality, device and format whether a file is delivered as stored or as AAC, and at
 * which bit rate.
 */
#include "OstrelCore/playback/Quality.h"

namespace ostrel {

namespace {

// AAC bit rates for a file that is always transcoded: original, high, medium, low.
int64_t transcodedKbps(Quality quality)
{
    switch (quality) {
    // Original has no rate of its own: a file that must be transcoded gets the same rate as high.
    case Quality::original:
    case Quality::high:
        return 256;
    case Quality::medium:
        return 192;
    case Quality::low:
        break;
    }
    return 128;
}

} // namespace

Delivery nativeLosslessDelivery(Quality quality)
{
    if (quality == Quality::original)
        return Delivery::asStored();
    return Delivery::aac(transcodedKbps(quality));
}

Delivery delivery(Quality quality, PlaybackDevice device, const std::optional<AudioFormat> &format)
{
    // Lowered before the format is looked at, so original on a watch turns a native lossless file
    // into AAC 256.
    const Quality effective =
        (device == PlaybackDevice::watch && quality == Quality::original) ? Quality::high : quality;
    const bool nativeCodec = format && format->isNative();
    if (nativeCodec) {
        if (format->isLossless)
            return nativeLosslessDelivery(effective);
        return Delivery::asStored();
    }
    return Delivery::aac(transcodedKbps(effective));
}

} // namespace ostrel
