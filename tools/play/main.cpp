// ostrel-play: plays files through the real audio engine (facade, core, mixer, decks and an output
// renderer) and prints each engine event as one JSON line; see usageText below.
#include "OstrelAudio/decode/TrackDecoder.h"
#include "OstrelAudio/demux/OpenedPacketSource.h"
#include "OstrelAudio/engine/AudioEngine.h"
#include "OstrelAudio/io/AudioContainer.h"
#include "OstrelAudio/output/WavFileSink.h"
#include "OstrelCore/playback/LocalFileSource.h"
#include "tools/common/FileByteReader.h"
#include "tools/common/ToolMessages.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>

using namespace ostrel;

namespace {

constexpr const char *usageText =
    R"(usage: ostrel-play [--out FILE.wav] [--rate R] [--fade S | --gapless] [--gain DB] FILE...
       ostrel-play --help

Plays the files, in order, through the audio engine: to the sound server's default output, or with
--out into a WAV file (stereo 32-bit float at the output rate, written as fast as the engine mixes).
Prints each engine event as one JSON line on standard output:
    {"event":"itemStarted","file":"a.flac","token":"1"}
    {"event":"itemEnded","file":"a.flac","token":"1"}
    {"event":"itemFailed","failure":"decode","file":"b.mp3","token":"2"}   (failure: decode or source)
and exits once every file has ended or failed.

Options:
  --out FILE.wav  write to this WAV file instead of the sound server
  --rate R        the output rate in Hz, 1000 to 192000 (default: the output device's rate; 44100
                  for a file)
  --fade S        crossfade S seconds between files, more than 0 and at most 60
  --gapless       join files without a gap (the default)
  --gain DB       level correction in decibels applied to every file, -60 to 60
  --help          print this text

Exit status: 0 when every file played, 1 when a file failed, 2 on bad usage, 3 when the output cannot
be opened or no sound server answers.
)";

constexpr int outputStatus = 3;
// With nothing heard for this long (no event, no movement of the playhead), playback has stalled.
constexpr auto stallLimit = std::chrono::seconds(30);

// What the command line asked for. An empty out means the sound server; rate and gainDecibels stay
// unset when not given, which main needs to tell a chosen rate from the default one.
struct Options {
    QString out;
    std::optional<int64_t> rate;
    TrackTransition transition = TrackTransition::gapless();
    std::optional<double> gainDecibels;
    QStringList files;
    bool help = false;
};

// The options, or the reason they are wrong.
std::variant<Options, std::string> parse(const QStringList &arguments)
{
    Options options;
    // The transition starts out as gapless, so its value cannot show whether an option set it;
    // this flag refuses both options together as well as either one twice.
    bool transitionGiven = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const std::string name = argument.toStdString();
        const bool takesValue =
            argument == "--out" || argument == "--rate" || argument == "--fade" || argument == "--gain";
        if (takesValue && i + 1 >= arguments.size())
            return name + " needs a value";
        // The next argument is taken as the value whatever it looks like, which is what lets
        // "--gain -6" work. The step of i keeps the loop from reading it again as a file.
        const QString value = takesValue ? arguments[++i] : QString();
        std::string quoted = "\""; // built by appending: g++ 12 warns (-Wrestrict) on "\"" + text
        quoted += value.toStdString();
        quoted += '"';
        bool ok = true;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--out") {
            options.out = value;
        } else if (argument == "--rate") {
            const qlonglong rate = value.toLongLong(&ok);
            if (!ok || rate < 1000 || rate > 192000)
                return "--rate wants a whole number of Hz from 1000 to 192000, not " + quoted;
            options.rate = rate;
        } else if (argument == "--fade" || argument == "--gapless") {
            if (transitionGiven)
                return "give one of --fade and --gapless, once";
            transitionGiven = true;
            if (argument == "--fade") {
                const double seconds = value.toDouble(&ok);
                if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 60)
                    return "--fade wants seconds, more than 0 and at most 60, not " + quoted;
                options.transition = TrackTransition::fade(seconds);
            }
        } else if (argument == "--gain") {
            const double gain = value.toDouble(&ok);
            if (!ok || !std::isfinite(gain) || std::fabs(gain) > 60)
                return "--gain wants decibels from -60 to 60, not " + quoted;
            options.gainDecibels = gain;
        } else if (argument.startsWith("-")) {
            return "unknown option " + name;
        } else {
            options.files.push_back(argument);
        }
    }
    if (options.files.isEmpty() && !options.help)
        return "no file to play";
    return options;
}

constexpr const char *toolName = "ostrel-play";

std::string failureText(const AudioFailure &failure)
{
    if (failure.kind() == AudioFailure::Kind::decode)
        return "decode";
    return "source";
}

// Why the engine could not play a file, in words: the engine's event says only "decode" or "source",
// so the file is opened again the way a deck opens it (its packet source and decoder) to hear why.
std::string whyUnplayable(const QString &path, const AudioFailure &failure)
{
    if (failure.kind() == AudioFailure::Kind::source) {
        // main found the file readable before playing, so this second look catches one that has
        // since been moved or deleted; if it can still be read, only the general answer is left.
        if (const std::string problem = tool::unreadableFile(path.toStdString()); !problem.empty())
            return problem;
        return "reading it failed";
    }
    // Looks at the first 16 bytes only. A file that cannot be opened here skips this answer and
    // goes on to the attempt below, whose exception can tell more.
    if (QFile file(path);
        file.open(QIODevice::ReadOnly) && sniffContainer(file.read(16), std::nullopt) == AudioContainer::unknown)
        return "it is not a kind of audio file the player reads (MP4/M4A with AAC or ALAC, FLAC, MP3, ADTS AAC, WAV "
               "or AIFF)";
    // Nothing built here is kept: the reader, the packet source and the decoder are made in turn
    // only to see which of them throws, and that exception supplies the words.
    try {
        auto reader = std::make_shared<ostrel::tool::FileByteReader>(path);
        reader->open();
        const OpenedPacketSource opened = openPacketSource(reader, QFileInfo(path).suffix().toLower().toStdString());
        TrackDecoder decoder(opened.packets->info());
    } catch (...) {
        return AudioFailure::describe(std::current_exception());
    }
    // The file opened and its decoder could be built, so the failure must have come later, while
    // frames were being decoded.
    return "its audio could not be decoded (a frame is damaged)";
}

// Why a file cannot be opened, in words.
std::string openError(const std::exception &error)
{
    // what() of a filesystem error can also name the call and the path; the caller prints the path
    // itself, so only the system's reason is taken.
    if (const auto *filesystem = dynamic_cast<const std::filesystem::filesystem_error *>(&error))
        return filesystem->code().message();
    return error.what();
}

// Shared by main, the reporter and the stall timer. It belongs to main and is written through a
// pointer or a reference, so it is declared outside the engine's block to outlive all of them.
struct Outcome {
    int status = 0;
    bool reported = false; // the reporter has finished
};

// Prints the engine's events until every item has ended or failed, or the stream ends, then quits the
// application: the application leaves only through here, so the reporter has finished when it does.
QCoro::Task<> report(AudioEngine::EventStream events, std::map<std::string, std::string> files, Outcome *outcome)
{
    std::set<std::string> done;
    // Suspends until an event arrives; an empty result means the stream was finished, which is how
    // main ends the report on a stall or at the end of the queue.
    while (const std::optional<AudioEngineEvent> event = co_await events->pop()) {
        if (event->kind() == AudioEngineEvent::Kind::outputFailed) {
            std::cerr << "ostrel-play: " << std::get<AudioEngineEvent::OutputFailed>(event->value()).reason << "\n";
            outcome->status = outputStatus;
            break;
        }
        const std::string &token = event->token().rawValue;
        nlohmann::json line;
        switch (event->kind()) {
        case AudioEngineEvent::Kind::itemStarted:
            line["event"] = "itemStarted";
            break;
        case AudioEngineEvent::Kind::itemEnded:
            line["event"] = "itemEnded";
            done.insert(token);
            break;
        case AudioEngineEvent::Kind::itemFailed: {
            const AudioFailure &failure = std::get<AudioEngineEvent::ItemFailed>(event->value()).failure;
            line["event"] = "itemFailed";
            line["failure"] = failureText(failure);
            done.insert(token);
            // max raises 0 to 1 and would keep a higher status; a later file that plays well never
            // sets it back to 0.
            outcome->status = std::max(outcome->status, 1);
            const std::string &file = files[token];
            tool::failure(toolName,
                          "cannot play " + file + ": " + whyUnplayable(QString::fromStdString(file), failure));
            break;
        }
        case AudioEngineEvent::Kind::outputFailed:
            break;
        }
        line["token"] = token;
        line["file"] = files[token];
        std::cout << line.dump() << std::endl;
        // The same path given twice has two tokens, "1" and "2", so files holds two entries and
        // both have to finish.
        if (done.size() == files.size())
            break;
    }
    // Set before quit, because quit has no effect while no event loop is running; main reads the
    // flag to know that.
    outcome->reported = true;
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto parsed = parse(app.arguments());
    if (const auto *error = std::get_if<std::string>(&parsed)) {
        return tool::usageError(toolName, *error);
    }
    const Options &options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << usageText;
        return 0;
    }

    std::vector<AudioItem> items;
    std::map<std::string, std::string> files;
    for (int i = 0; i < options.files.size(); ++i) {
        AudioItem item;
        // Tokens are the positions counted from 1, so the first file's events carry "1". The
        // report looks the path up by this same text.
        item.token = AudioItemToken{std::to_string(i + 1)};
        // Each file is checked before the engine exists, so one bad path ends the program before
        // anything is played or written.
        if (const std::string problem = tool::unreadableFile(options.files[i].toStdString()); !problem.empty())
            return tool::failure(toolName, "cannot open " + options.files[i].toStdString() + ": " + problem);
        try {
            item.source =
                std::make_shared<LocalFileSource>(QUrl::fromLocalFile(QFileInfo(options.files[i]).absoluteFilePath()));
        } catch (const std::exception &error) {
            return tool::failure(toolName, "cannot open " + options.files[i].toStdString() + ": " + openError(error));
        }
        item.gainDecibels = options.gainDecibels;
        item.transition = options.transition;
        files[item.token.rawValue] = options.files[i].toStdString();
        items.push_back(std::move(item));
    }

    AudioEngine::Options engineOptions;
    // The sound server's output follows the default device's rate unless a rate is given; the file is
    // written at the given rate, else 44100.
    engineOptions.followOutputDevice = options.out.isEmpty() && !options.rate;
    engineOptions.initialRate = double(options.rate.value_or(44100));
    // Without --out the engine plays through its default renderer, the sound server's.
    if (const QString out = options.out; !out.isEmpty()) {
        // out is captured by value because the engine calls this later, after the local of the if
        // has gone.
        engineOptions.makeRenderer = [out](int64_t rate) -> std::unique_ptr<OutputRenderer> {
            return std::make_unique<WavFileSink>(out, int(rate));
        };
    }

    Outcome outcome;
    {
        AudioEngine engine(std::move(engineOptions));
        const AudioEngine::EventStream events = engine.events();
        // A QCoro task runs at once up to its first wait, so the reporter is already listening
        // when load is called.
        QCoro::Task<> reporting = report(events, files, &outcome);
        // Files without any audio end nothing: the end of the queue (paused after playing) ends the
        // stream too, and so does a stall.
        bool played = false;
        QObject::connect(&engine, &AudioEngine::stateChanged, &app, [&engine, &played, events] {
            // Only a pause that follows playing counts, so a paused state before the start does
            // not end the stream. The delayed call holds its own copy of the stream handle, and
            // the 200 ms leave room for events sent around the pause to be printed.
            if (engine.state() == AudioEngineState::playing)
                played = true;
            else if (played && engine.state() == AudioEngineState::paused)
                QTimer::singleShot(200, QCoreApplication::instance(), [events] { events->finish(); });
        });
        QTimer stall;
        stall.setSingleShot(true);
        stall.setInterval(stallLimit);
        QObject::connect(&stall, &QTimer::timeout, &app, [&outcome, events] {
            std::cerr << "ostrel-play: playback stalled: nothing was heard for "
                      << std::chrono::seconds(stallLimit).count() << " s\n";
            // The timer does not quit the application itself: finishing the stream makes the
            // reporter's wait return empty, and the reporter then quits.
            outcome.status = outputStatus;
            events->finish();
        });
        // Starting a running timer begins its interval anew, so it fires only after 30 seconds
        // without either signal. qOverload picks the start that takes no argument and keeps the
        // interval set above.
        QObject::connect(&engine, &AudioEngine::audibleSecondsChanged, &stall, qOverload<>(&QTimer::start));
        QObject::connect(&engine, &AudioEngine::stateChanged, &stall, qOverload<>(&QTimer::start));
        stall.start();
        engine.load(std::move(items), 0, true, 0);
        // If the reporter is done already, its quit came before any loop was running, and exec
        // would wait for a quit that never comes.
        if (!outcome.reported)
            app.exec();
    } // the engine's destruction closes the output (the WAV header is completed there)
    return outcome.status;
}
