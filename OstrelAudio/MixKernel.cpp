/*
 * Sample arithmetic for the mixer: decibel gain, peak measurement, soft clipping and equal-power
 * crossfades. The functions keep no state and work on spans the caller owns, so a fade is
 * continued across chunks by passing in how many of its frames are done. crossfade() gives the
 * gains of fadeGains() up to rounding, but steps them by rotation instead of calling cos and sin
 * for each frame.
 */
#include "OstrelAudio/MixKernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel::MixKernel {

float gainFactor(std::optional<double> gainDecibels)
{
    if (!gainDecibels || !std::isfinite(*gainDecibels))
        return 1.0f;
    // Amplitude decibels: 20 dB gives 10, -20 dB gives 0.1, 0 dB gives exactly 1.
    return float(std::pow(10.0, *gainDecibels / 20.0));
}

void applyGain(std::span<float> samples, std::optional<double> gainDecibels)
{
    if (!gainDecibels || !std::isfinite(*gainDecibels) || samples.empty())
        return;
    const float gain = gainFactor(gainDecibels);
    if (gain == 1.0f)
        return;
    for (float &sample : samples)
        sample *= gain;
}

float peak(std::span<const float> samples)
{
    float largest = 0.0f;
    // std::max keeps its first argument when the comparison is false, so a NaN sample is passed
    // over.
    for (const float sample : samples)
        largest = std::max(largest, std::fabs(sample));
    return largest;
}

// Meant for magnitudes above the threshold: the curve starts at the threshold itself, so there is
// no jump, and tanh keeps the result within threshold + knee. The sign is put back at the end.
float softClipSample(float x)
{
    const float magnitude = std::fabs(x);
    const float quotient = (magnitude - softClipThreshold) / softClipKnee;
    const float bent = float(std::tanh(double(quotient)));
    const float shaped = softClipThreshold + softClipKnee * bent;
    return std::copysign(shaped, x);
}

void softClip(std::span<float> samples)
{
    if (!(peak(samples) > softClipThreshold))
        return;
    for (float &sample : samples) {
        if (std::fabs(sample) > softClipThreshold)
            sample = softClipSample(sample);
    }
}

namespace {
double fadeAngle(double x)
{
    if (x <= 0.0)
        return 0.0;
    return std::min(x, 1.0) * std::numbers::pi / 2.0;
}
} // namespace

FadeGains fadeGains(int64_t frameInFade, int64_t fadeTotal, float outGain, float inGain)
{
    if (fadeTotal <= 0)
        return {0.0f, inGain};
    // The half frame samples the middle of each frame. With fadeTotal 2, frame 0 has x = 0.25 and
    // an angle of π/8, giving factors of about 0.924 out and 0.383 in, whose squares add up to 1.
    const double theta = fadeAngle((double(frameInFade) + 0.5) / double(fadeTotal));
    return {float(double(outGain) * std::cos(theta)), float(double(inGain) * std::sin(theta))};
}

// Spans hold interleaved stereo, and a sets the length: the others need at least as many samples.
// The ramps are filled first, one gain for both channels of a frame, then applied.
void crossfade(std::span<const float> a, std::span<const float> b, std::span<float> out, int64_t fadeDone,
               int64_t fadeTotal, float outGain, float inGain, std::span<float> outRamp, std::span<float> inRamp)
{
    const size_t frames = a.size() / 2;
    if (fadeTotal <= 0) {
        for (size_t t = 0; t < frames; ++t) {
            outRamp[2 * t] = outRamp[2 * t + 1] = 0.0f;
            inRamp[2 * t] = inRamp[2 * t + 1] = inGain;
        }
    } else {
        // The angle grows by the same step each frame while x stays inside (0, 1], which holds for
        // every frame of a fade (fadeDone + frames <= fadeTotal): cos and sin follow by rotation,
        // started exactly at the chunk's first frame and, to keep rounding from building up, again
        // every 256 frames.
        const double step = std::numbers::pi / 2.0 / double(fadeTotal);
        const double cosStep = std::cos(step);
        const double sinStep = std::sin(step);
        double c = 0.0;
        double s = 0.0;
        for (size_t t = 0; t < frames; ++t) {
            const int64_t frame = fadeDone + int64_t(t);
            const double x = (double(frame) + 0.5) / double(fadeTotal);
            if (t % 256 == 0 || x <= 0.0 || x > 1.0) {
                const double theta = fadeAngle(x);
                c = std::cos(theta);
                s = std::sin(theta);
            } else {
                // The new cosine waits in nc because the sine's step still needs the old one.
                const double nc = c * cosStep - s * sinStep;
                s = s * cosStep + c * sinStep;
                c = nc;
            }
            const float og = float(double(outGain) * c);
            const float ig = float(double(inGain) * s);
            outRamp[2 * t] = outRamp[2 * t + 1] = og;
            inRamp[2 * t] = inRamp[2 * t + 1] = ig;
        }
    }
    const size_t count = frames * 2;
    // This pass fills out before the next one reads b, so out must not share storage with b.
    for (size_t i = 0; i < count; ++i)
        out[i] = a[i] * outRamp[i];
    for (size_t i = 0; i < count; ++i)
        out[i] = b[i] * inRamp[i] + out[i];
}

} // namespace ostrel::MixKernel
