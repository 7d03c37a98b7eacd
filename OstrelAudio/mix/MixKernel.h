#pragma once
// MixKernel: the sample arithmetic of the mixer, on interleaved stereo 32-bit float, in place and
// without allocating.
//
//   gainFactor    10^(dB / 20) computed in double and used as a float; 1 when absent or not finite
//   applyGain     multiplies every sample by the item's gain, unless it is exactly 1
//   softClip      every sample above T = 0.89 in magnitude becomes
//                 T + K × tanh((|x| - T) / K) with its sign, K = 1 - T; continuous at T, never above 1
//   crossfade     equal-power: frame t of a fade of fadeTotal frames, fadeDone already mixed, takes
//                 x = (fadeDone + t + 0.5) / fadeTotal and θ = x × π / 2; out = a × gp·cos θ + b × gs·sin θ
#include <cstdint>
#include <optional>
#include <span>

namespace ostrel::MixKernel {

inline constexpr float softClipThreshold = 0.89f;
inline constexpr float softClipKnee = 1.0f - softClipThreshold;

float gainFactor(std::optional<double> gainDecibels);

// Multiplies samples by the gain of gainDecibels when it is present, finite and not exactly 1.
void applyGain(std::span<float> samples, std::optional<double> gainDecibels);

// The soft clip curve for one sample whose magnitude is above the threshold.
float softClipSample(float x);

// Soft-clips the chunk in place; samples at or below the threshold keep their value.
void softClip(std::span<float> samples);

// The out and in gains of frame t of a crossfade (as the crossfade below computes them, exactly).
struct FadeGains {
    float out = 0;
    float in = 0;
};
FadeGains fadeGains(int64_t frameInFade, int64_t fadeTotal, float outGain, float inGain);

// out = a × out-gain + b × in-gain, frame by frame (both channels alike) for the frames of
// a.size() / 2, the gains following the crossfade from fadeDone on. a, b and out hold the same number
// of samples; out may alias a.
void crossfade(std::span<const float> a, std::span<const float> b, std::span<float> out, int64_t fadeDone,
               int64_t fadeTotal, float outGain, float inGain);

} // namespace ostrel::MixKernel
