// ostrel-decode FILE [--rate R] [--out FILE.f32]
//
// Runs a file through the audio engine's own path: a read-ahead cache over a local file source on the
// audio network thread, container sniffing, the packet source, the decoder and the resampler, driven
// by the deck loader into a deck buffer. Writes the playable range as interleaved stereo 32-bit float,
// little-endian, at rate R (the file's own rate when not given), and prints the stream information as
// JSON on standard output. Exit status 0 on success, 1 when the file cannot be decoded, 2 on bad usage.
#include "OstrelAudio/decode/DeckLoader.h"
#include "OstrelAudio/decode/TrackDecoder.h"
#include "OstrelAudio/demux/OpenedPacketSource.h"
#include "OstrelAudio/engine/AudioFailure.h"
#include "OstrelAudio/io/AudioContainer.h"
#include "OstrelAudio/io/AudioNetworkThread.h"
#include "OstrelAudio/io/ReadAheadCache.h"
#include "OstrelCore/playback/LocalFileSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using namespace ostrel;

namespace {

struct Options {
    QString file;
    std::optional<int64_t> rate;
    QString out;
};

int usage()
{
    std::cerr << "usage: ostrel-decode FILE [--rate R] [--out FILE.f32]\n";
    return 2;
}

std::optional<Options> parse(const QStringList &arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == "--rate" && i + 1 < arguments.size()) {
            bool ok = false;
            const qlonglong rate = arguments[++i].toLongLong(&ok);
            if (!ok || rate < 1000 || rate > 768000)
                return std::nullopt;
            options.rate = rate;
        } else if (argument == "--out" && i + 1 < arguments.size()) {
            options.out = arguments[++i];
        } else if (options.file.isEmpty() && !argument.startsWith("--")) {
            options.file = argument;
        } else {
            return std::nullopt;
        }
    }
    if (options.file.isEmpty())
        return std::nullopt;
    return options;
}

// What the packet source and decoder say about the file, read the way the deck loader opens it.
struct Probe {
    AudioContainer container = AudioContainer::unknown;
    StreamInfo info;
    double decoderRate = 0;
};

Probe probe(const std::shared_ptr<AudioSource> &source, QObject *networkContext)
{
    auto reader = std::make_shared<ReadAheadCache>(source, source->access().length().value_or(0), networkContext);
    Probe result;
    const OpenedPacketSource opened = openPacketSource(reader, source->containerHint());
    result.container = opened.container;
    result.info = opened.packets->info();
    result.decoderRate = TrackDecoder(result.info).sampleRate();
    reader->close();
    return result;
}

template <typename T>
nlohmann::json optionalJson(const std::optional<T> &value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options)
        return usage();

    AudioNetworkThread network;
    std::shared_ptr<AudioSource> source;
    Probe probed;
    try {
        source = std::make_shared<LocalFileSource>(QUrl::fromLocalFile(options->file));
        probed = probe(source, network.context());
    } catch (...) {
        std::cerr << "ostrel-decode: " << AudioFailure::describe(std::current_exception()) << "\n";
        return 1;
    }
    const int64_t rate = options->rate.value_or(std::llround(probed.decoderRate));

    QFile out(options->out);
    if (!options->out.isEmpty() && !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::cerr << "ostrel-decode: cannot write " << options->out.toStdString() << "\n";
        return 1;
    }

    std::mutex changeLock;
    std::condition_variable changed;
    auto buffer = std::make_shared<DeckBuffer>(0, DeckBuffer::capacityFor(0, rate), [&] {
        std::lock_guard lock(changeLock);
        changed.notify_all();
    });
    int64_t outputFrames = 0;
    {
        DeckLoader loader(DeckLoadContext{source, buffer, rate, network.context(), nullptr});
        for (;;) {
            const std::vector<float> samples = buffer->take(65536);
            if (!samples.empty()) {
                outputFrames += int64_t(samples.size() / 2);
                if (out.isOpen())
                    out.write(reinterpret_cast<const char *>(samples.data()), qint64(samples.size() * sizeof(float)));
                continue;
            }
            const DeckBuffer::Snapshot snapshot = buffer->snapshot();
            if (snapshot.buffered > 0)
                continue;
            if (snapshot.eof || snapshot.failure)
                break;
            std::unique_lock lock(changeLock);
            changed.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    const DeckBuffer::Snapshot snapshot = buffer->snapshot();
    if (snapshot.failure) {
        std::cerr << "ostrel-decode: " << AudioFailure::describe(snapshot.failure) << "\n";
        return 1;
    }

    const StreamInfo &info = probed.info;
    nlohmann::json json = {
        {"file", options->file.toStdString()},
        {"container", std::string(rawValue(probed.container))},
        {"codec", info.codec},
        {"sampleRate", info.asbd.mSampleRate},
        {"decoderSampleRate", probed.decoderRate},
        {"channels", info.asbd.mChannelsPerFrame},
        {"framesPerPacket", info.asbd.mFramesPerPacket},
        {"primingFrames", info.primingFrames},
        {"realFrames", optionalJson(info.realFrames)},
        {"remainderFrames", optionalJson(info.remainderFrames)},
        {"hasCookie", info.cookie.has_value()},
        {"decodedFrames", snapshot.diagnostic ? snapshot.diagnostic->decodedFrames : 0},
        {"outputRate", rate},
        {"outputFrames", outputFrames},
        {"totalFrames", optionalJson(snapshot.totalFrames)},
    };
    std::cout << json.dump(2) << std::endl;
    return 0;
}
