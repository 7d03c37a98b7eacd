// ostrel-play [--out FILE.wav] [--rate R] [--fade S | --gapless] [--gain DB] FILE...
//
// Plays the files, in order, through the real audio engine (facade, core, mixer, decks and an output
// renderer): to the default PulseAudio output, or with --out through the WAV file sink (stereo 32-bit
// float at the output rate, written as fast as the engine mixes). Prints each engine event as one JSON
// line on standard output:
//     {"event":"itemStarted","token":"1","file":"a.flac"}
//     {"event":"itemFailed","token":"2","file":"b.mp3","failure":"decode"}
// and exits once every file has ended or failed.
//
//   --rate R     the output rate (default: the output device's rate; 44100 for a file)
//   --fade S     crossfade S seconds between files
//   --gapless    join files without a gap (the default)
//   --gain DB    level correction applied to every file
//
// Exit status 0 when every file played, 1 when one failed, 2 on bad usage.
#include "OstrelAudio/engine/AudioEngine.h"
#include "OstrelAudio/output/WavFileSink.h"
#include "OstrelCore/playback/LocalFileSource.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>

using namespace ostrel;

namespace {

struct Options {
    QString out;
    std::optional<int64_t> rate;
    TrackTransition transition = TrackTransition::gapless();
    std::optional<double> gainDecibels;
    QStringList files;
};

int usage()
{
    std::cerr << "usage: ostrel-play [--out FILE.wav] [--rate R] [--fade S | --gapless] [--gain DB] FILE...\n";
    return 2;
}

std::optional<Options> parse(const QStringList &arguments)
{
    Options options;
    bool transitionGiven = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        bool ok = true;
        if (argument == "--out" && hasValue) {
            options.out = arguments[++i];
        } else if (argument == "--rate" && hasValue) {
            const qlonglong rate = arguments[++i].toLongLong(&ok);
            if (!ok || rate < 1000 || rate > 192000)
                return std::nullopt;
            options.rate = rate;
        } else if (argument == "--fade" && hasValue && !transitionGiven) {
            const double seconds = arguments[++i].toDouble(&ok);
            if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 60)
                return std::nullopt;
            options.transition = TrackTransition::fade(seconds);
            transitionGiven = true;
        } else if (argument == "--gapless" && !transitionGiven) {
            transitionGiven = true;
        } else if (argument == "--gain" && hasValue) {
            const double gain = arguments[++i].toDouble(&ok);
            if (!ok || !std::isfinite(gain) || std::fabs(gain) > 60)
                return std::nullopt;
            options.gainDecibels = gain;
        } else if (argument.startsWith("--")) {
            return std::nullopt;
        } else {
            options.files.push_back(argument);
        }
    }
    if (options.files.isEmpty())
        return std::nullopt;
    return options;
}

std::string failureText(const AudioFailure &failure)
{
    if (failure.kind() == AudioFailure::Kind::decode)
        return "decode";
    return "source";
}

// Prints the engine's events until every item has ended or failed, then quits the application.
QCoro::Task<> report(AudioEngine::EventStream events, std::map<std::string, std::string> files, int *status)
{
    std::set<std::string> done;
    while (const std::optional<AudioEngineEvent> event = co_await events->pop()) {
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
        case AudioEngineEvent::Kind::itemFailed:
            line["event"] = "itemFailed";
            line["failure"] = failureText(std::get<AudioEngineEvent::ItemFailed>(event->value()).failure);
            done.insert(token);
            *status = 1;
            break;
        }
        line["token"] = token;
        line["file"] = files[token];
        std::cout << line.dump() << std::endl;
        if (done.size() == files.size())
            break;
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options)
        return usage();

    std::vector<AudioItem> items;
    std::map<std::string, std::string> files;
    for (int i = 0; i < options->files.size(); ++i) {
        AudioItem item;
        item.token = AudioItemToken{std::to_string(i + 1)};
        try {
            item.source =
                std::make_shared<LocalFileSource>(QUrl::fromLocalFile(QFileInfo(options->files[i]).absoluteFilePath()));
        } catch (const std::exception &error) {
            std::cerr << "ostrel-play: " << options->files[i].toStdString() << ": " << error.what() << "\n";
            return 1;
        }
        item.gainDecibels = options->gainDecibels;
        item.transition = options->transition;
        files[item.token.rawValue] = options->files[i].toStdString();
        items.push_back(std::move(item));
    }

    AudioEngine::Options engineOptions;
    // The sound server's output follows the default device's rate unless a rate is given; the file is
    // written at the given rate, else 44100.
    engineOptions.followOutputDevice = options->out.isEmpty() && !options->rate;
    engineOptions.initialRate = double(options->rate.value_or(44100));
    // Without --out the engine plays through its default renderer, the sound server's.
    if (const QString out = options->out; !out.isEmpty()) {
        engineOptions.makeRenderer = [out](int64_t rate) -> std::unique_ptr<OutputRenderer> {
            return std::make_unique<WavFileSink>(out, int(rate));
        };
    }

    int status = 0;
    {
        AudioEngine engine(std::move(engineOptions));
        QCoro::Task<> reporting = report(engine.events(), files, &status);
        // Files without any audio end nothing: the end of the queue (paused after playing) also ends.
        bool played = false;
        QObject::connect(&engine, &AudioEngine::stateChanged, &app, [&engine, &played] {
            if (engine.state() == AudioEngineState::playing)
                played = true;
            else if (played && engine.state() == AudioEngineState::paused)
                QTimer::singleShot(200, QCoreApplication::instance(), &QCoreApplication::quit);
        });
        engine.load(std::move(items), 0, true, 0);
        app.exec();
    } // the engine's destruction closes the output (the WAV header is completed there)
    return status;
}
