#include "OstrelAudio/mix/MixKernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

// The two loops that do most of a step's work are also built for AVX2 on x86-64; the loader picks the
// build the processor runs (the plain one elsewhere).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define OSTREL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define OSTREL_VECTOR_CLONES
#endif

namespace ostrel::MixKernel {

float gainFactor(std::optional<double> gainDecibels)
{
    if (!gainDecibels || !std::isfinite(*gainDecibels))
        return 1.0f;
    return float(std::pow(10.0, *gainDecibels / 20.0));
}

void applyGain(std::span<float> samples, std::optional<double> gainDecibels)
{
    const float gain = gainFactor(gainDecibels); // 1 when absent or not finite
    if (gain == 1.0f)
        return;
    for (float &sample : samples)
        sample *= gain;
}

float softClipSample(float x)
{
    const float magnitude = std::fabs(x);
    const float quotient = (magnitude - softClipThreshold) / softClipKnee;
    const float bent = float(std::tanh(double(quotient)));
    const float shaped = softClipThreshold + softClipKnee * bent;
    return std::copysign(shaped, x);
}

namespace {

// tanh(q) for q in [0, 9.5] in single precision, without branches or calls so that the loop below
// runs in vector registers: 1 - 2 / (e^(2q) + 1), with e^(2q) = 2^n × 2^f from a degree-7 polynomial.
// Its absolute error stays below 2e-7; after the knee's factor K = 0.11 that is under half a unit in
// the last place of the clipped sample, so the result matches the double-precision curve to within
// one unit in the last place.
inline float tanhPositive(float q)
{
    const float y = 2.0f * q * 1.44269504f;  // log2(e^(2q)), at least 0
    const int32_t whole = int32_t(y + 0.5f); // the nearest integer
    const float f = y - float(whole);        // in [-0.5, 0.5]
    // 2^f by its Taylor series to the 7th power: relative error below 1e-8 on [-0.5, 0.5].
    float p = 1.5252734e-5f;
    p = p * f + 1.5403530e-4f;
    p = p * f + 1.3333558e-3f;
    p = p * f + 9.6181291e-3f;
    p = p * f + 5.5504109e-2f;
    p = p * f + 2.4022651e-1f;
    p = p * f + 6.9314718e-1f;
    p = p * f + 1.0f;
    const float scale = std::bit_cast<float>((whole + 127) << 23);
    const float e2q = p * scale;
    return 1.0f - 2.0f / (e2q + 1.0f);
}

// Clips count samples in place: every sample goes through the same arithmetic and the result is
// chosen per sample, so samples at or below the threshold keep their value.
// A multiply by 1 / K in place of the division: the quotient moves by at most a unit in the last
// place, far below what the curve's flat top shows.
inline void clipSamples(float *data, size_t count)
{
    constexpr float inverseKnee = 1.0f / softClipKnee;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t bits = std::bit_cast<uint32_t>(data[i]);
        const uint32_t sign = bits & 0x80000000u;
        const float magnitude = std::bit_cast<float>(bits & 0x7fffffffu);
        float quotient = (magnitude - softClipThreshold) * inverseKnee;
        quotient = quotient < 0.0f ? 0.0f : quotient;
        quotient = quotient > 9.5f ? 9.5f : quotient; // tanh is 1 in single precision from 9.1 on
        const float shaped = softClipThreshold + softClipKnee * tanhPositive(quotient);
        const uint32_t above = uint32_t(0) - uint32_t(magnitude > softClipThreshold);
        const uint32_t clipped = std::bit_cast<uint32_t>(shaped) | sign;
        data[i] = std::bit_cast<float>((clipped & above) | (bits & ~above));
    }
}

} // namespace

OSTREL_VECTOR_CLONES void softClip(std::span<float> samples)
{
    // One pass in blocks: a block with no sample above the threshold is left as it is (which is what
    // the curve's arithmetic would give it), so a chunk whose peak is at or below the threshold is
    // only read, and a loud chunk pays for the curve only where it is loud.
    constexpr size_t block = 32;
    const size_t count = samples.size();
    const size_t whole = count / block * block;
    float *data = samples.data();
    for (size_t i = 0; i < whole; i += block) {
        uint32_t above = 0;
        for (size_t k = 0; k < block; ++k)
            above |= uint32_t(std::fabs(data[i + k]) > softClipThreshold);
        if (above)
            clipSamples(data + i, block);
    }
    clipSamples(data + whole, count - whole);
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
    const double theta = fadeAngle((double(frameInFade) + 0.5) / double(fadeTotal));
    return {float(double(outGain) * std::cos(theta)), float(double(inGain) * std::sin(theta))};
}

OSTREL_VECTOR_CLONES void crossfade(std::span<const float> a, std::span<const float> b, std::span<float> out,
                                    int64_t fadeDone, int64_t fadeTotal, float outGain, float inGain)
{
    const size_t frames = a.size() / 2;
    const bool insideFade = fadeTotal > 0 && fadeDone >= 0 && fadeDone + int64_t(frames) <= fadeTotal;
    if (!insideFade) {
        // Outside the fade's own range (never the mixer's case): every frame exactly.
        for (size_t t = 0; t < frames; ++t) {
            const FadeGains gains = fadeGains(fadeDone + int64_t(t), fadeTotal, outGain, inGain);
            out[2 * t] = a[2 * t] * gains.out + b[2 * t] * gains.in;
            out[2 * t + 1] = a[2 * t + 1] * gains.out + b[2 * t + 1] * gains.in;
        }
        return;
    }
    // Inside the fade the angle grows by the same step every frame. The angle is taken exactly at the
    // start of every run of 256 frames and carried from group to group of 16 frames by rotation in
    // double precision; within a group each frame's gains are the group's rotated by 0..15 steps, in
    // single precision (independent products, so the loop runs in vector registers). The gains stay
    // within 3e-7 of the exact curve.
    constexpr size_t group = 16;
    constexpr size_t run = 256;
    const double step = std::numbers::pi / 2.0 / double(fadeTotal);
    float stepCos[group];
    float stepSin[group];
    for (size_t k = 0; k < group; ++k) {
        stepCos[k] = float(std::cos(double(k) * step));
        stepSin[k] = float(std::sin(double(k) * step));
    }
    const double groupCos = std::cos(double(group) * step);
    const double groupSin = std::sin(double(group) * step);
    float og[group];
    float ig[group];
    for (size_t runStart = 0; runStart < frames; runStart += run) {
        const double theta = fadeAngle((double(fadeDone + int64_t(runStart)) + 0.5) / double(fadeTotal));
        double c = std::cos(theta);
        double s = std::sin(theta);
        const size_t runEnd = std::min(frames, runStart + run);
        for (size_t g = runStart; g < runEnd; g += group) {
            const float oc = float(double(outGain) * c);
            const float os = float(double(outGain) * s);
            const float ic = float(double(inGain) * c);
            const float is = float(double(inGain) * s);
            for (size_t k = 0; k < group; ++k) {
                og[k] = oc * stepCos[k] - os * stepSin[k];
                ig[k] = is * stepCos[k] + ic * stepSin[k];
            }
            const size_t count = std::min(group, runEnd - g);
            const float *pa = a.data() + 2 * g;
            const float *pb = b.data() + 2 * g;
            float *po = out.data() + 2 * g;
            for (size_t k = 0; k < count; ++k) {
                po[2 * k] = pa[2 * k] * og[k] + pb[2 * k] * ig[k];
                po[2 * k + 1] = pa[2 * k + 1] * og[k] + pb[2 * k + 1] * ig[k];
            }
            const double nextCos = c * groupCos - s * groupSin;
            s = s * groupCos + c * groupSin;
            c = nextCos;
        }
    }
}

} // namespace ostrel::MixKernel
