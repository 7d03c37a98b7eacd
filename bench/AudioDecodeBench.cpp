// Decode and resample five minutes of 44.1 kHz stereo to 48 kHz, per codec, through the deck loader
// exactly as the engine plays a local file (read-ahead cache on the audio network thread, packet
// source, decoder, soxr at very-high quality, deck buffer drained as the mixer would). The decode
// itself runs on one thread; the counter "realtime" is seconds of audio per second of wall time.
// Target: at least 200x real time.
#include "OstrelAudio/decode/DeckLoader.h"
#include "OstrelAudio/io/AudioNetworkThread.h"
#include "OstrelCore/playback/LocalFileSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <thread>

using namespace ostrel;

namespace {

constexpr int seconds = 300;
constexpr int64_t outputRate = 48000;

QTemporaryDir &inputs()
{
    static QTemporaryDir dir;
    return dir;
}

// Makes FILE from five minutes of pink noise under a tone, unless it is there already.
QString input(const QString &name, const QStringList &codecArguments)
{
    const QString path = inputs().filePath(name);
    if (QFile::exists(path))
        return path;
    QStringList arguments{"-hide_banner",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          QString("anoisesrc=color=pink:sample_rate=44100:amplitude=0.2:duration=%1").arg(seconds),
                          "-f",
                          "lavfi",
                          "-i",
                          QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                          "-filter_complex",
                          "[0][1]amix=inputs=2,aformat=channel_layouts=stereo",
                          "-ar",
                          "44100"};
    arguments << codecArguments << path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        std::cerr << "ffmpeg failed for " << name.toStdString() << ": " << ffmpeg.readAllStandardError().toStdString();
    return path;
}

void decodeFile(benchmark::State &state, const QString &path)
{
    AudioNetworkThread network;
    int64_t frames = 0;
    for (auto _ : state) {
        auto source = std::make_shared<LocalFileSource>(QUrl::fromLocalFile(path));
        auto buffer = std::make_shared<DeckBuffer>(0, DeckBuffer::capacityFor(0, outputRate));
        DeckLoader loader(DeckLoadContext{source, buffer, outputRate, network.context(), nullptr});
        frames = 0;
        std::vector<float> samples; // reused from take to take, as the mixer does
        for (;;) {
            buffer->take(1 << 20, samples);
            frames += int64_t(samples.size() / 2);
            if (!samples.empty())
                continue;
            const DeckBuffer::Snapshot snapshot = buffer->snapshot();
            if (snapshot.buffered == 0 && (snapshot.eof || snapshot.failure))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (buffer->snapshot().failure)
            state.SkipWithError("the file failed to decode");
    }
    state.counters["realtime"] =
        benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = double(frames);
}

void BM_decodeFLAC(benchmark::State &state)
{
    decodeFile(state, input("five.flac", {"-c:a", "flac"}));
}
void BM_decodeAAC(benchmark::State &state)
{
    decodeFile(state, input("five-aac.m4a", {"-c:a", "aac", "-b:a", "256k"}));
}
void BM_decodeALAC(benchmark::State &state)
{
    decodeFile(state, input("five-alac.m4a", {"-c:a", "alac"}));
}
void BM_decodeMP3(benchmark::State &state)
{
    decodeFile(state, input("five.mp3", {"-c:a", "libmp3lame", "-b:a", "320k"}));
}

BENCHMARK(BM_decodeFLAC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_decodeAAC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_decodeALAC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_decodeMP3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
