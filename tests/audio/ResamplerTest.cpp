/*
 * Exercises Resampler on interleaved stereo floats: a test builds it with an output and an input
 * rate, hands batches to process, and calls flush last to collect the tail still owed. Length
 * checks therefore add what both calls return, since a single process call may hold frames back.
 * The cases cover the pass-through path, the exact output length, the fidelity of the signal and
 * very short input.
 */
#include "OstrelAudio/decode/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ostrel;

namespace {

// Both channels carry the same half-scale tone. firstFrame offsets the phase, so batches generated
// one after another join without a click.
std::vector<float> sine(int64_t frames, double rate, double hz = 1000, int64_t firstFrame = 0)
{
    std::vector<float> samples(size_t(frames * 2));
    for (int64_t i = 0; i < frames; ++i) {
        const float value = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(firstFrame + i) / rate));
        samples[size_t(2 * i)] = value;
        samples[size_t(2 * i + 1)] = value;
    }
    return samples;
}

} // namespace

TEST(Resampler, equalRatesPassSamplesThroughUnchanged)
{
    Resampler resampler(44100, 44100.0);
    EXPECT_FALSE(resampler.hasConverter());
    const std::vector<float> input = sine(1000, 44100);
    EXPECT_EQ(resampler.process(input), input);
    EXPECT_TRUE(resampler.flush().empty());
    EXPECT_EQ(resampler.framesOut(), 1000);
}

TEST(Resampler, unusableRatesPassSamplesThrough)
{
    // Zero, negative, NaN and infinite rates leave no meaningful quotient, so the ratio must fall
    // back to exactly 1.
    for (double rate : {0.0, -44100.0, std::nan(""), HUGE_VAL}) {
        Resampler resampler(48000, rate);
        EXPECT_FALSE(resampler.hasConverter()) << rate;
        EXPECT_EQ(resampler.ratio(), 1.0) << rate;
        EXPECT_EQ(resampler.process({0.1f, 0.2f}).size(), 2u) << rate;
        EXPECT_TRUE(resampler.flush().empty()) << rate;
    }
}

TEST(Resampler, ratioIsOutputOverInput)
{
    Resampler resampler(48000, 44100.0);
    EXPECT_TRUE(resampler.hasConverter());
    EXPECT_NEAR(resampler.ratio(), 1.0884354, 1e-7);
    // One float is half a stereo frame, so there is no whole frame to convert.
    EXPECT_TRUE(resampler.process({0.5f}).empty()) << "fewer than two samples give nothing";
}

TEST(Resampler, outputLengthIsExactlyTheRoundedRatioTimesTheInput)
{
    struct Case {
        int64_t outputRate;
        double inputRate;
        std::vector<int64_t> batches;
    };
    const Case cases[] = {
        {48000, 44100, {4096, 4096, 4096, 1234}},
        {48000, 44100, std::vector<int64_t>(100, 4410)}, // 441,000 frames: 480,000 out
        {44100, 48000, {1152, 1152, 1152, 1152, 7}},
        {44100, 96000, {70000}},
        {48000, 22050, {1, 1, 1}},
        {44100, 32000, {}},
    };
    for (const Case &c : cases) {
        Resampler resampler(c.outputRate, c.inputRate);
        int64_t in = 0;
        int64_t out = 0;
        for (int64_t frames : c.batches) {
            // Passing the running total as firstFrame keeps the sine continuous from batch to
            // batch.
            out += int64_t(resampler.process(sine(frames, c.inputRate, 1000, in)).size() / 2);
            in += frames;
        }
        out += int64_t(resampler.flush().size() / 2);
        // Rounding applies once to the total, not per batch: three single frames from 22,050 to
        // 48,000 Hz make 6.53, so 7 frames, where rounding each 2.18 would give 6.
        const int64_t expected = std::llround(double(c.outputRate) / c.inputRate * double(in));
        EXPECT_EQ(out, expected) << c.inputRate << " -> " << c.outputRate << ", " << in << " frames";
        EXPECT_EQ(resampler.framesOut(), expected);
    }
}

TEST(Resampler, resampledSineKeepsItsPitchAndLevel)
{
    Resampler resampler(48000, 44100.0);
    std::vector<float> out = resampler.process(sine(44100, 44100, 1000));
    const std::vector<float> tail = resampler.flush();
    out.insert(out.end(), tail.begin(), tail.end());
    // One second in gives one second out: 48,000 frames of two samples.
    ASSERT_EQ(out.size(), 96000u);
    // Away from the edges the output matches a 1 kHz sine at 48 kHz, up to the filter's delay
    // (found by the best-matching shift).
    double bestError = 1e9;
    // Each shift is judged by its worst left-channel error, and the best shift counts. The first
    // and last 4,000 frames are skipped, because the filter lacks neighbouring input there.
    for (int shift = -64; shift <= 64; ++shift) {
        double error = 0;
        for (int64_t i = 4000; i < 44000; ++i) {
            const double expected = 0.5 * std::sin(2 * std::numbers::pi * 1000 * double(i + shift) / 48000);
            error = std::max(error, std::abs(double(out[size_t(2 * i)]) - expected));
        }
        bestError = std::min(bestError, error);
    }
    EXPECT_LT(bestError, 1e-3);
}

TEST(Resampler, flushWithNothingToRepeatOwesSilentFrames)
{
    // 1 frame at 8 kHz to 48 kHz is owed 6 frames; whatever the filter gives, the total is exact.
    Resampler resampler(48000, 8000.0);
    // How the six frames divide between process and flush is left open; the sum alone is checked.
    const std::vector<float> first = resampler.process({0.25f, -0.25f});
    const std::vector<float> tail = resampler.flush();
    EXPECT_EQ((first.size() + tail.size()) / 2, 6u);
}
