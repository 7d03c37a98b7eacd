// One mixer step of 4096 frames with gain, soft clip and an equal-power crossfade. Target: under 20 µs
// (Release build).
//   BM_MixKernelStep  the sample arithmetic alone, on preallocated buffers
//   BM_MixerNext      a whole Mixer::next in a crossfade: taking the frames out of two deck buffers,
//                     the ramps, the mix and the soft clip
// The argument is the signal's amplitude: 120 clips heavily (half the samples above the soft clip's
// threshold), 95 is a loud master, 50 clips nothing.
#include "OstrelAudio/mix/MixKernel.h"
#include "OstrelAudio/mix/Mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ostrel;

namespace {

constexpr int64_t stepFrames = 4096;

std::vector<float> tone(int64_t frames, double frequency, double amplitude, int64_t offset = 0)
{
    std::vector<float> samples(size_t(frames * 2));
    for (int64_t f = 0; f < frames; ++f) {
        const float x = float(amplitude * std::sin(2.0 * M_PI * frequency * double(f + offset) / 44100.0));
        samples[size_t(2 * f)] = x;
        samples[size_t(2 * f + 1)] = -x;
    }
    return samples;
}

// Argument: the tone's amplitude in percent (120: heavy clipping, about half the samples above the
// soft clip's threshold; 95: a loud master; 50: nothing to clip).
void BM_MixKernelStep(benchmark::State &state)
{
    const double amplitude = double(state.range(0)) / 100.0;
    const std::vector<float> a = tone(stepFrames, 440, amplitude);
    const std::vector<float> b = tone(stepFrames, 660, amplitude);
    std::vector<float> out(a.size()), work(a.size());
    int64_t fadeDone = 0;
    const int64_t fadeTotal = 44100 * 6;
    const float outGain = MixKernel::gainFactor(-3.0);
    const float inGain = MixKernel::gainFactor(2.0);
    for (auto _ : state) {
        work = a;
        MixKernel::applyGain(work, -3.0);
        MixKernel::crossfade(work, b, out, fadeDone, fadeTotal, outGain, inGain);
        MixKernel::softClip(out);
        benchmark::DoNotOptimize(out.data());
        fadeDone = (fadeDone + stepFrames) % (fadeTotal - stepFrames);
    }
    state.SetItemsProcessed(state.iterations() * stepFrames);
}
BENCHMARK(BM_MixKernelStep)->Arg(120)->Arg(95)->Arg(50)->Unit(benchmark::kMicrosecond);

class HeldTask final : public DeckTask {
public:
    void cancel() override {}
};

// Argument: the tones' amplitude in percent, as above.
void BM_MixerNext(benchmark::State &state)
{
    constexpr int64_t blockFrames = stepFrames * 256;
    const double amplitude = double(state.range(0)) / 100.0;
    const std::vector<float> a = tone(blockFrames, 440, amplitude);
    const std::vector<float> b = tone(blockFrames, 660, amplitude);
    std::vector<std::shared_ptr<DeckBuffer>> buffers;

    auto item = [](const char *token, TrackTransition transition, double gain) {
        AudioItem made;
        made.token = AudioItemToken{token};
        made.transition = transition;
        made.gainDecibels = gain;
        return made;
    };
    Mixer::Config config;
    // A crossfade of an hour, so every step in the loop is a crossfade step.
    config.items = {item("a", TrackTransition::fade(3600), -3.0), item("b", TrackTransition::gapless(), 2.0)};
    config.position = MixPosition{0, 0, 1, 0, 0, 44100 * 3600};
    config.format = SessionFormat{44100};
    config.startDeck = [&buffers](const AudioItem &, std::shared_ptr<DeckBuffer> buffer, int64_t) {
        buffers.push_back(buffer);
        return std::make_unique<HeldTask>();
    };
    Mixer mixer(std::move(config));
    auto refill = [&] {
        for (size_t i = 0; i < buffers.size(); ++i)
            buffers[i]->append(i == 0 ? a : b);
    };
    mixer.next(0); // makes both decks
    refill();
    int64_t left = blockFrames;
    for (auto _ : state) {
        if (left < stepFrames) {
            state.PauseTiming();
            refill();
            left += blockFrames;
            state.ResumeTiming();
        }
        MixStep step = mixer.next(stepFrames);
        benchmark::DoNotOptimize(step);
        left -= stepFrames;
    }
    state.SetItemsProcessed(state.iterations() * stepFrames);
}
BENCHMARK(BM_MixerNext)->Arg(120)->Arg(95)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
