// Decode and resample five minutes of 44.1 kHz stereo to 48 kHz, per codec, through the deck loader
// exactly as the engine plays a local file (read-ahead cache on the audio network thread, packet
// source, decoder, soxr at very-high quality, deck buffer drained as the mixer would). The decode
// itself runs on one thread; the counter "realtime" is seconds of audio per second of wall time, and
// "cpuSeconds" the whole process's processor time (every thread, user and system) per pass, the figure
// to hold against `ffmpeg -threads 1 -i FILE -af aresample=resampler=soxr:precision=28 -ar 48000 -f null -`
// on the same file (its user + system time). Target: at least 200x real time, and no more processor
// time than that ffmpeg command. OSTREL_BENCH_INPUTS names a folder to keep the inputs in between runs.
#include "OstrelAudio/decode/DeckLoader.h"
#include "OstrelAudio/io/AudioNetworkThread.h"
#include "OstrelCore/playback/LocalFileSource.h"
#include "bench/BenchOnce.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

using namespace ostrel;

namespace {

constexpr int seconds = 300;
constexpr int64_t outputRate = 48000;

// The folder the inputs are made in: OSTREL_BENCH_INPUTS when set, else a temporary one.
QDir inputs()
{
    static QTemporaryDir temporary;
    if (const char *kept = std::getenv("OSTREL_BENCH_INPUTS"); kept && *kept) {
        QDir().mkpath(QString::fromLocal8Bit(kept));
        return QDir(QString::fromLocal8Bit(kept));
    }
    return QDir(temporary.path());
}

// Processor time of the whole process so far, every thread, user and system.
double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
    const double cpuBefore = processSeconds();
    for (auto _ : state) {
        auto source = std::make_shared<LocalFileSource>(QUrl::fromLocalFile(path));
        // The reader sleeps until the buffer changes, as the mixer sleeps until its next period.
        std::mutex changeLock;
        std::condition_variable changed;
        auto buffer = std::make_shared<DeckBuffer>(0, DeckBuffer::capacityFor(0, outputRate), [&] {
            std::lock_guard lock(changeLock);
            changed.notify_all();
        });
        DeckLoader loader(DeckLoadContext{source, buffer, outputRate, network.context(), nullptr});
        frames = 0;
        std::vector<float> samples; // reused from take to take, as the mixer does
        for (;;) {
            buffer->take(1 << 20, samples);
            frames += int64_t(samples.size() / 2);
            if (!samples.empty())
                continue;
            std::unique_lock lock(changeLock);
            const DeckBuffer::Snapshot snapshot = buffer->snapshot();
            if (snapshot.buffered > 0)
                continue;
            if (snapshot.eof || snapshot.failure)
                break;
            changed.wait_for(lock, std::chrono::milliseconds(50));
        }
        if (buffer->snapshot().failure)
            state.SkipWithError("the file failed to decode");
    }
    state.counters["realtime"] =
        benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = double(frames);
    state.counters["cpuSeconds"] = (processSeconds() - cpuBefore) / double(state.iterations());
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

BENCHMARK(BM_decodeFLAC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ostrel::bench::runs(3));
BENCHMARK(BM_decodeAAC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ostrel::bench::runs(3));
BENCHMARK(BM_decodeALAC)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ostrel::bench::runs(3));
BENCHMARK(BM_decodeMP3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ostrel::bench::runs(3));

} // namespace
