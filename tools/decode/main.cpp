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
#include "tools/common/ToolMessages.h"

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

// Decodes one audio file in two passes over the same source object: a probe opens it to learn its
// container, stream details and decoder rate, then a deck loader fills a buffer that the main
// thread empties until the end or a failure. The probe comes first because its decoder rate
// becomes the output rate when none was asked for. A callback from the buffer wakes the emptying
// loop through a mutex and condition variable. The JSON is printed last, after the failure check,
// so a failed run prints none.
struct Options {
    QString file;
    // Empty means the decoder's own rate, which main fills in after the probe.
    std::optional<int64_t> rate;
    // Empty means no audio file is written; the decode still runs in full and its frames are
    // counted.
    QString out;
};

constexpr const char *usageText =
    "usage: ostrel-decode FILE [--rate R] [--out FILE.f32]\n"
    "       ostrel-decode --help\n"
    "\n"
    "Decodes FILE (MP4/M4A with AAC or ALAC, FLAC, MP3, ADTS AAC, WAV or AIFF) through the audio engine's\n"
    "own path and prints its stream information as JSON on standard output.\n"
    "\n"
    "  --rate R        the output rate in Hz, a whole number from 8000 to 768000 (default: the file's own)\n"
    "  --out FILE.f32  also write the playable audio there as interleaved stereo 32-bit float, little-endian\n"
    "  --help          print this text and exit\n"
    "\n"
    "Exit status: 0 decoded, 1 the file could not be read or decoded, 2 bad usage.\n";

constexpr const char *toolName = "ostrel-decode";

// Bad usage: what was wrong, then where to look.
int usageError(const std::string &problem)
{
    return tool::usageError(toolName, problem);
}

// Holds one of three outcomes: help, a problem, or options. A help request leaves both of the
// others empty, so main has to test help before it treats missing options as bad usage.
struct Parsed {
    std::optional<Options> options;
    std::string problem; // when options is empty and help was not asked for
    bool help = false;
};

// Reads the arguments once from left to right, skipping the program name at index 0. The first
// problem or help request ends the reading, so a --help after an unknown option is not reached.
Parsed parse(const QStringList &arguments)
{
    Parsed parsed;
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Any following argument counts as the value, even one with a dash: "--rate --out" is
        // reported as a bad rate, not as a missing value.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (argument == "--rate" || argument == "--out") {
            if (!hasValue) {
                parsed.problem = argument.toStdString() + " needs a value";
                return parsed;
            }
            // Stepping i here keeps the value from being read again as FILE. When an option is
            // repeated, the last value wins.
            const QString value = arguments[++i];
            if (argument == "--out") {
                options.out = value;
                continue;
            }
            bool ok = false;
            const qlonglong rate = value.toLongLong(&ok);
            // ok is false for text that is not a whole number and for one too large for 64 bits.
            // The limits are written out as text in the message below and in usageText, so a
            // change to the constants must be repeated in both.
            if (!ok || rate < minSampleRate || rate > maxSampleRate) {
                parsed.problem = "--rate must be a whole number from 8000 to 768000, not '" + value.toStdString() + "'";
                return parsed;
            }
            options.rate = rate;
        } else if (argument.startsWith("-") && argument != "-") {
            // A lone "-" does not come here; it is taken as a file name.
            parsed.problem = "unknown option " + argument.toStdString();
            return parsed;
        } else if (options.file.isEmpty()) {
            options.file = argument;
        } else {
            parsed.problem = "one FILE only; '" + argument.toStdString() + "' is a second one";
            return parsed;
        }
    }
    if (options.file.isEmpty()) {
        parsed.problem = "no FILE given";
        return parsed;
    }
    parsed.options = options;
    return parsed;
}

// What the packet source and decoder say about the file, read the way the deck loader opens it.
struct Probe {
    AudioContainer container = AudioContainer::unknown;
    StreamInfo info;
    // The rate the decoder reports, kept apart from the stream's stated sample rate; the JSON
    // shows both.
    double decoderRate = 0;
};

Probe probe(const std::shared_ptr<AudioSource> &source, QObject *networkContext)
{
    // A length the source cannot tell is passed on as 0.
    auto reader = std::make_shared<ReadAheadCache>(source, source->access().length().value_or(0), networkContext);
    Probe result;
    const OpenedPacketSource opened = openPacketSource(reader, source->containerHint());
    result.container = opened.container;
    result.info = opened.packets->info();
    // This decoder is built just to ask its rate and is given no packets.
    result.decoderRate = TrackDecoder(result.info).sampleRate();
    reader->close();
    return result;
}

// When the first bytes of the file match no container the engine reads: a sentence saying so, in place
// of the complaint of the parser the file's name chose.
std::optional<std::string> notAudio(const QString &path)
{
    // Reads the first 16 bytes directly and sniffs them without a hint, so the file's name has no
    // say. A file that cannot be opened, or whose bytes are recognised, gives nothing, and the
    // caller falls back to the caught exception's own description.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || sniffContainer(file.read(16), std::nullopt) != AudioContainer::unknown)
        return std::nullopt;
    return "it is not a kind of audio file the player reads (MP4/M4A with AAC or ALAC, FLAC, MP3, ADTS AAC, WAV or "
           "AIFF)";
}

template <typename T>
nlohmann::json optionalJson(const std::optional<T> &value)
{
    // An empty value becomes null, so its key still appears in the output. Both branches are
    // wrapped in json because the conditional needs one common type.
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Parsed parsed = parse(app.arguments());
    if (parsed.help) {
        std::cout << usageText;
        return 0;
    }
    if (!parsed.options)
        return usageError(parsed.problem);
    const std::optional<Options> &options = parsed.options;
    const std::string file = options->file.toStdString();
    if (const std::string problem = tool::unreadableFile(file); !problem.empty())
        return tool::failure(toolName, "cannot read " + file + ": " + problem);

    // Declared before the source, the buffer and the loader, so it is destroyed after them; the
    // probe and the loader both work through its context.
    AudioNetworkThread network;
    std::shared_ptr<AudioSource> source;
    Probe probed;
    try {
        source = std::make_shared<LocalFileSource>(QUrl::fromLocalFile(options->file));
        probed = probe(source, network.context());
    } catch (...) {
        return tool::failure(toolName,
                             "cannot decode " + file + ": " +
                                 notAudio(options->file).value_or(AudioFailure::describe(std::current_exception())));
    }
    const int64_t rate = options->rate.value_or(std::llround(probed.decoderRate));

    // Opened before the decode starts, so a path that cannot be written fails early. Without --out
    // it stays closed, which the loop tests with isOpen().
    QFile out(options->out);
    if (!options->out.isEmpty() && !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return tool::failure(toolName,
                             "cannot write " + options->out.toStdString() + ": " + out.errorString().toStdString());

    // The buffer's callback holds these two by reference, so they are declared before the buffer
    // and outlive the loader that shares it.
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
                // Two floats make one stereo frame: 65536 floats are 32768 frames.
                outputFrames += int64_t(samples.size() / 2);
                if (out.isOpen())
                    out.write(reinterpret_cast<const char *>(samples.data()), qint64(samples.size() * sizeof(float)));
                continue;
            }
            // Audio may arrive between the empty take and this snapshot. Testing buffered before
            // eof and failure sends the loop back for it, so the last samples are not dropped.
            const DeckBuffer::Snapshot snapshot = buffer->snapshot();
            if (snapshot.buffered > 0)
                continue;
            if (snapshot.eof || snapshot.failure)
                break;
            std::unique_lock lock(changeLock);
            // The snapshot was read without this lock, so a change may be signalled just before
            // the wait begins and be missed. The 5 ms limit makes the loop look again in that
            // case.
            changed.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    // Taken once the inner block has destroyed the loader.
    const DeckBuffer::Snapshot snapshot = buffer->snapshot();
    if (snapshot.failure)
        return tool::failure(toolName, "cannot decode " + file + ": " + AudioFailure::describe(snapshot.failure));

    const StreamInfo &info = probed.info;
    nlohmann::json json = {
        {"file", options->file.toStdString()},
        {"container", std::string(rawValue(probed.container))},
        {"codec", info.codec},
        {"sampleRate", info.config.sampleRate},
        {"decoderSampleRate", probed.decoderRate},
        {"channels", info.config.channels},
        {"framesPerPacket", info.config.frameSize},
        {"primingFrames", info.primingFrames},
        {"realFrames", optionalJson(info.realFrames)},
        {"remainderFrames", optionalJson(info.remainderFrames)},
        {"extradataBytes", info.config.extradata.size()},
        {"decodedFrames", snapshot.diagnostic ? snapshot.diagnostic->decodedFrames : 0},
        {"outputRate", rate},
        {"outputFrames", outputFrames},
        {"totalFrames", optionalJson(snapshot.totalFrames)},
    };
    std::cout << json.dump(2) << std::endl;
    return 0;
}
