// The output renderer's frame queue, on both of its sides. The sound-server thread's write callback
// does one FrameQueue::read per server request (typically 10 ms of audio), under the queue's lock, so
// that read bounds how long the engine thread can make it wait.
//   BM_EnqueueChunk  the engine thread's side: one 4096-frame chunk written at the end of the queue
//   BM_DeviceRead    the write callback's side: 10 ms at 44.1 kHz (441 frames) copied out, at unity
//                    gain (a plain copy) and at another volume (multiplied while copying)
//   BM_FirstFill     a new queue as the sound-server sink makes it (51 s at 44.1 kHz) filled with the
//                    30 s a short track mixes at once: what its fresh memory costs, page mapping included
//   BM_ToInteger     what the write callback does next for a 16-bit (16) or 32-bit (32) device: the
//                    samples of 8192 at a time converted to the device's integer format
#include "OstrelAudio/output/FrameQueue.h"
#include "OstrelAudio/output/IntegerSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace ostrel;

namespace {

constexpr int64_t capacity = 44100 * 48;
constexpr int64_t chunkFrames = 4096;
constexpr int64_t requestFrames = 441;

std::vector<float> signal(int64_t frames)
{
    std::vector<float> samples(static_cast<std::size_t>(frames * 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    return samples;
}

void BM_EnqueueChunk(benchmark::State &state)
{
    FrameQueue queue(capacity, 44100 * 2);
    const auto chunk = signal(chunkFrames);
    int64_t at = 0;
    for (auto _ : state) {
        if (queue.freeFrames() < chunkFrames) {
            state.PauseTiming();
            queue.skip(capacity);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(queue.write(chunk, at));
        at += chunkFrames;
    }
    state.SetItemsProcessed(state.iterations() * chunkFrames);
}
BENCHMARK(BM_EnqueueChunk);

void BM_DeviceRead(benchmark::State &state)
{
    const float gain = state.range(0) == 100 ? 1.0f : static_cast<float>(state.range(0)) / 100.0f;
    FrameQueue queue(capacity, 44100 * 2);
    const auto chunk = signal(chunkFrames);
    std::vector<float> out(static_cast<std::size_t>(requestFrames * 2));
    int64_t at = 0;
    for (auto _ : state) {
        if (queue.queuedFrames() < requestFrames) {
            state.PauseTiming();
            queue.write(chunk, at);
            at += chunkFrames;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(queue.read(out, gain));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * requestFrames);
}
BENCHMARK(BM_DeviceRead)->Arg(100)->Arg(50);

void BM_FirstFill(benchmark::State &state)
{
    constexpr int64_t sinkCapacity = 44100 * 51 + chunkFrames;
    constexpr int64_t fillFrames = 44100 * 30;
    const auto chunk = signal(chunkFrames);
    for (auto _ : state) {
        FrameQueue queue(sinkCapacity, 44100 * 10);
        for (int64_t at = 0; at < fillFrames; at += chunkFrames)
            benchmark::DoNotOptimize(queue.write(chunk, at));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fillFrames);
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond);

void BM_ToInteger(benchmark::State &state)
{
    const auto samples = signal(4096); // 8192 samples, the sink's scratch
    std::vector<int32_t> out(samples.size());
    for (auto _ : state) {
        if (state.range(0) == 16)
            floatToInt16(samples, reinterpret_cast<int16_t *>(out.data()));
        else
            floatToInt32(samples, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.size()));
}
BENCHMARK(BM_ToInteger)->Arg(16)->Arg(32);

} // namespace

BENCHMARK_MAIN();
