// Gapless joins end to end: one signal split into three files per format, each file encoded on its own,
// decodes through the deck loader (byte reader, packet source, decoder, trimming of priming and
// remainder) to exactly the original number of frames per file, and the three parts line up with the
// original signal at every join.
#include "DemuxSupport.h"
#include "Eventually.h"

#include "OstrelAudio/decode/DeckLoader.h"
#include "OstrelAudio/io/AudioNetworkThread.h"
#include "OstrelCore/playback/LocalFileSource.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

constexpr int rate = 44100;
// Lengths that fall on no codec's packet border.
constexpr int64_t partFrames[] = {44223, 50000, 37777};
constexpr int64_t allFrames = 44223 + 50000 + 37777;

// A low and a high tone: the low one makes the alignment unambiguous, the high one makes it sharp.
double signalAt(int64_t frame)
{
    const double t = double(frame) / rate;
    return 0.4 * std::sin(2 * std::numbers::pi * 110 * t) + 0.4 * std::sin(2 * std::numbers::pi * 1000 * t);
}

QString partSource(int64_t from, int64_t to)
{
    // aevalsrc evaluates the same expression at t = n / rate, so a part is the exact slice.
    const QString expr = "0.4*sin(2*PI*110*t)+0.4*sin(2*PI*1000*t)";
    return QString("aevalsrc=%1|%1:s=%2:d=4,atrim=start_sample=%3:end_sample=%4,asetpts=PTS-STARTPTS")
        .arg(expr)
        .arg(rate)
        .arg(from)
        .arg(to);
}

struct Format {
    const char *name;
    const char *extension;
    QStringList arguments;
    bool lossless;
};

std::vector<float> decodeFile(const QString &path, QObject *networkContext)
{
    auto source = std::make_shared<LocalFileSource>(QUrl::fromLocalFile(path));
    auto buffer = std::make_shared<DeckBuffer>(0, int64_t(1) << 40);
    {
        DeckLoader loader(DeckLoadContext{source, buffer, rate, networkContext, nullptr});
        eventually([&] { return buffer->snapshot().eof || buffer->snapshot().failure; }, 60s);
    }
    EXPECT_TRUE(buffer->snapshot().eof) << path.toStdString();
    EXPECT_FALSE(buffer->snapshot().failure) << path.toStdString();
    return buffer->take(int64_t(1) << 40);
}

constexpr int maxLag = 60;

// The signal from frame -maxLag on, computed once.
const std::vector<double> &signalTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> values(size_t(allFrames + 2 * maxLag));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = signalAt(int64_t(i) - maxLag);
        return values;
    }();
    return table;
}

// The shift (in frames) at which the left channel of `part` best matches the signal from `first`.
int bestLag(const std::vector<float> &part, int64_t first)
{
    const std::vector<double> &signal = signalTable();
    const int64_t frames = std::min<int64_t>(int64_t(part.size() / 2), allFrames - first);
    int best = 0;
    double bestError = 1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double error = 0;
        for (int64_t i = 0; i < frames; ++i) {
            const double difference = part[size_t(2 * i)] - signal[size_t(first + i + lag + maxLag)];
            error += difference * difference;
        }
        if (error < bestError) {
            bestError = error;
            best = lag;
        }
    }
    return best;
}

} // namespace

TEST(Gapless, aSignalSplitIntoThreeFilesDecodesToTheWholeSignalAtEveryJoin)
{
    const Format formats[] = {
        {"FLAC", "flac", {"-c:a", "flac"}, true},
        {"ALAC in MP4", "m4a", {"-c:a", "alac"}, true},
        {"WAV", "wav", {"-c:a", "pcm_s16le"}, true},
        // A movie timescale equal to the rate lets the edit list state the length to the frame.
        {"AAC in MP4", "m4a", {"-c:a", "aac", "-b:a", "256k", "-movie_timescale", "44100"}, false},
        {"MP3 with a LAME header", "mp3", {"-c:a", "libmp3lame", "-b:a", "320k"}, false},
    };
    FfmpegFixtures fixtures;
    ASSERT_TRUE(fixtures.available());
    AudioNetworkThread network;

    for (const Format &format : formats) {
        SCOPED_TRACE(format.name);
        std::vector<float> joined;
        int64_t first = 0;
        for (int part = 0; part < 3; ++part) {
            const QString name =
                QString("part%1-%2.%3").arg(part).arg(format.name).arg(format.extension).replace(' ', '_');
            QStringList arguments{"-ac", "2"};
            arguments += format.arguments;
            if (fixtures.make(name, partSource(first, first + partFrames[part]), arguments).isEmpty())
                return;
            const std::vector<float> decoded = decodeFile(fixtures.path(name), network.context());
            EXPECT_EQ(int64_t(decoded.size() / 2), partFrames[part]) << "part " << part << ": frames";
            EXPECT_EQ(bestLag(decoded, first), 0) << "part " << part << " is shifted";
            joined.insert(joined.end(), decoded.begin(), decoded.end());
            first += partFrames[part];
        }
        ASSERT_EQ(int64_t(joined.size() / 2), allFrames);
        if (format.lossless) {
            double worst = 0;
            for (int64_t i = 0; i < allFrames; ++i) {
                worst = std::max(worst, std::abs(joined[size_t(2 * i)] - signalAt(i)));
                worst = std::max(worst, std::abs(joined[size_t(2 * i + 1)] - signalAt(i)));
            }
            EXPECT_LT(worst, 1e-3) << "a lossless join is the signal itself";
        } else {
            // Around each join the lossy parts stay close to the signal: a gap or a repeat of three
            // frames or more would leave the 1 kHz tone off by more than 0.1 RMS. (Each part's own
            // encoding edge costs about 0.06.)
            for (int64_t join : {partFrames[0], partFrames[0] + partFrames[1]}) {
                double squared = 0;
                for (int64_t i = join - 2048; i < join + 2048; ++i) {
                    const double difference = joined[size_t(2 * i)] - signalAt(i);
                    squared += difference * difference;
                }
                EXPECT_LT(std::sqrt(squared / 4096), 0.1) << "join at " << join;
            }
        }
    }
}
