/*
 * Turns audio formats into short display texts and limits a track's levelling gain. from() filters
 * the list, takes the first kept format as the reference, and either reports a mix or describes
 * that reference through codecName and kilohertzText. forPlayback runs the same path on a single
 * format and appends the stored codec, while levellingGain stands apart.
 */
#include "OstrelCore/library/FormatBadge.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrel {

std::string codecName(const std::string &codec)
{
    if (codec.starts_with("pcm"))
        return "PCM";
    return QString::fromStdString(codec).toUpper().toStdString();
}

std::string kilohertzText(int64_t sampleRate)
{
    const int64_t whole = sampleRate / 1000;
    const int64_t rest = sampleRate % 1000;
    std::string text = std::to_string(whole);
    if (rest >= 100) {
        text += '.';
        text += std::to_string(rest / 100);
    }
    return text;
}

std::optional<FormatBadge> FormatBadge::from(const std::vector<std::optional<AudioFormat>> &formats)
{
    // Pointers into the caller's list, which outlives this call, so no format is copied.
    std::vector<const AudioFormat *> kept;
    for (const auto &format : formats) {
        if (format && format->codec)
            kept.push_back(&*format);
    }
    if (kept.empty())
        return std::nullopt;

    const AudioFormat &reference = *kept.front();
    for (const AudioFormat *format : kept) {
        // Codecs are compared as raw text, so two different pcm codecs are mixed though both read
        // PCM. An absent bit depth differs from a known one.
        const bool otherCodec = format->codec != reference.codec;
        const bool otherResolution = reference.isLossless && (format->bitDepth != reference.bitDepth ||
                                                              format->sampleRate != reference.sampleRate);
        if (otherCodec || otherResolution)
            return FormatBadge{"Mixed formats"};
    }

    std::string text = codecName(*reference.codec);
    if (reference.isLossless) {
        if (reference.sampleRate) {
            text += ' ';
            text += kilohertzText(*reference.sampleRate);
            // Depth is written only after a rate; without a sample rate the badge is the codec
            // name alone.
            if (reference.bitDepth) {
                text += " / ";
                text += std::to_string(*reference.bitDepth);
            }
        }
        return FormatBadge{text};
    }

    // Summed as doubles: no integer overflow, and the mean never becomes an integer on the way.
    double sum = 0;
    int known = 0;
    for (const AudioFormat *format : kept) {
        if (format->bitrate) {
            sum += static_cast<double>(*format->bitrate);
            ++known;
        }
    }
    if (known == 0)
        return FormatBadge{text};
    // Rates of 256000 and 320000 average 288000, giving 288.
    const double kilobits = std::round(sum / known / 1000.0) + 0.0; // + 0.0 turns -0 into 0
    // Even the largest finite double has 309 digits before the point, so 400 characters are
    // enough.
    char number[400];
    std::snprintf(number, sizeof number, "%.0f", kilobits);
    return FormatBadge{text + " " + number + " kbps"};
}

std::optional<FormatBadge> FormatBadge::forPlayback(const AudioFormat &delivered,
                                                    const std::optional<AudioFormat> &stored, bool isTranscode)
{
    std::optional<FormatBadge> badge = from({delivered});
    if (!badge)
        return std::nullopt;
    if (isTranscode && stored && stored->codec)
        badge->text += " \u00B7 from " + codecName(*stored->codec);
    return badge;
}

std::optional<double> levellingGain(std::optional<double> gainDB)
{
    if (!gainDB || !std::isfinite(*gainDB))
        return std::nullopt;
    // A gain of -10 becomes -6, while -2 would reach +2 and is held at 0, so the result never
    // boosts.
    return std::min(*gainDB + 4.0, 0.0);
}

} // namespace ostrel
