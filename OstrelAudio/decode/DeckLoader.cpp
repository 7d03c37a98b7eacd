#include "OstrelAudio/decode/DeckLoader.h"

#include "OstrelAudio/decode/Resampler.h"
#include "OstrelAudio/decode/TrackDecoder.h"
#include "OstrelAudio/demux/OpenedPacketSource.h"
#include "OstrelAudio/engine/AudioFailure.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/NetworkCall.h"
#include "OstrelAudio/io/ReadAheadCache.h"
#include "OstrelAudio/io/SequentialReader.h"
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/playback/LocalFileSource.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/system/Log.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

using namespace std::chrono_literals;

// One attempt from item frame `start`.
struct Pass {
    std::shared_ptr<AudioSource> source;
    std::shared_ptr<ByteReading> reader;
    bool isStream = false;
    int64_t start = 0;
    int64_t skipOut = 0; // output frames still to drop at the front (the restart overlap)
};

int64_t reachedFrame(const DeckBuffer &buffer)
{
    const DeckBuffer::Snapshot snapshot = buffer.snapshot();
    return snapshot.nextFrame + snapshot.buffered;
}

void writeFrames(std::vector<float> samples, int64_t &skipOut, DeckBuffer &buffer)
{
    if (skipOut > 0) {
        const int64_t drop = std::min<int64_t>(skipOut, int64_t(samples.size() / 2));
        samples.erase(samples.begin(), samples.begin() + drop * 2);
        skipOut -= drop;
    }
    buffer.append(std::move(samples));
}

void checkStop(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw CancellationError();
}

void decodePass(Pass &pass, DeckBuffer &buffer, int64_t outputRate, const std::stop_token &stop)
{
    std::unique_ptr<PacketSource> packets = openPacketSource(pass.reader, pass.source->containerHint()).packets;

    const StreamInfo info = packets->info();
    TrackDecoder decoder(info);
    double sourceRate = decoder.sampleRate(); // the decoder's own rate (HE-AAC decodes above its config)
    if (!(sourceRate > 0))
        throw AudioReadError::malformed("no audio format");
    auto resampler = std::make_unique<Resampler>(outputRate, sourceRate);
    const double R = double(outputRate);

    const int64_t target = pass.isStream ? 0 : std::llround(sourceRate * double(pass.start) / R);
    const SeekResult seek = packets->seek(target);
    int64_t skipSource = seek.skip;

    buffer.setDiagnostic(AudioItemDiagnostic{info.codec, sourceRate, int64_t(info.config.channels), info.primingFrames,
                                             info.remainderFrames, 0});
    const int64_t base = pass.isStream ? 0 : seek.reached;
    auto totalFor = [&](const StreamInfo &current) -> std::optional<int64_t> {
        if (!current.realFrames)
            return std::nullopt;
        return pass.start + std::max<int64_t>(0, std::llround(double(*current.realFrames - base) * R / sourceRate));
    };
    buffer.setTotalFrames(totalFor(info));

    int64_t emitted = 0;
    // Set when a batch reached the playable length known at that time. The pass then ends, unless
    // the source learned a longer length with its next batch: a fragmented stream adds each fragment's
    // frames only when it reads that fragment, so its first length is never the last.
    bool reachedKnownEnd = false;
    std::vector<float> decoded;
    for (;;) {
        std::optional<PacketBatch> batch;
        try {
            batch = packets->nextBatch();
        } catch (const AudioReadError &error) {
            if (!reachedKnownEnd)
                throw;
            // Every playable frame was written: damaged data after them cannot fail the item. The
            // reader's own errors (an unreachable server, a stop) still count: a stream that learns its
            // length late may have more to play.
            log::debug("audio", "deck: the data after the playable end did not read: " + error.message());
            break;
        }
        if (!batch)
            break;
        checkStop(stop);
        const StreamInfo &fresh = packets->info(); // a source may learn its length late
        if (reachedKnownEnd) {
            const bool grew = fresh.realFrames && *fresh.realFrames - base - emitted > 0;
            if (!grew)
                break;
            reachedKnownEnd = false;
        }
        // With a converter the decoded samples are copied out, so their vector is kept for the next
        // batch; without one they go into the buffer as they are, and a spare block takes their place.
        if (!resampler->hasConverter() || decoded.capacity() == 0)
            decoded = buffer.spareBlock();
        decoded.clear();
        decoder.decode(*batch, decoded);
        buffer.setDecodedFrames(decoder.decodedFrames());
        if (resampler->framesIn() == 0 && decoder.sampleRate() != sourceRate && !decoded.empty()) {
            // The decoder learned its real rate from its first frames (implicit SBR).
            sourceRate = decoder.sampleRate();
            resampler = std::make_unique<Resampler>(outputRate, sourceRate);
        }

        int64_t frames = int64_t(decoded.size() / 2);
        int64_t from = 0; // frames dropped at the front
        if (skipSource > 0) {
            from = std::min(frames, skipSource);
            skipSource -= from;
            frames -= from;
        }
        if (fresh.realFrames) {
            const int64_t remaining = std::max<int64_t>(0, *fresh.realFrames - base - emitted);
            if (frames >= remaining) {
                frames = remaining;
                reachedKnownEnd = true;
            }
        }
        buffer.setTotalFrames(totalFor(fresh));
        emitted += frames;

        if (frames > 0) {
            buffer.waitForSpace(stop);
            checkStop(stop);
            if (resampler->hasConverter()) {
                std::vector<float> out = buffer.spareBlock();
                resampler->process(decoded.data() + from * 2, frames, out);
                writeFrames(std::move(out), pass.skipOut, buffer);
            } else {
                decoded.resize(size_t((from + frames) * 2));
                decoded.erase(decoded.begin(), decoded.begin() + from * 2);
                writeFrames(resampler->process(std::move(decoded)), pass.skipOut, buffer);
            }
        }
    }
    if (emitted == 0 && pass.start == 0 && !reachedKnownEnd)
        throw AudioReadError::malformed("no playable frames");
    writeFrames(resampler->flush(), pass.skipOut, buffer);
}

QCoro::Task<int> sleepOn(std::shared_ptr<const Clock> clock, Clock::Duration duration, CancelToken token)
{
    co_await sleepFor(*clock, duration, token);
    co_return 0;
}

bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

int64_t DeckRestart::backoffFrames(int64_t sampleRate)
{
    return std::max<int64_t>(0, std::llround(double(sampleRate) * (4096.0 / 44100.0)));
}

int64_t DeckRestart::quantumFrames(int64_t sampleRate)
{
    return std::max<int64_t>(1, std::llround(double(sampleRate) * 0.04));
}

int64_t DeckRestart::startFrame(int64_t reachedFrame, int64_t sampleRate)
{
    const int64_t quantum = quantumFrames(sampleRate);
    return std::max<int64_t>(0, (reachedFrame - backoffFrames(sampleRate)) / quantum * quantum);
}

Clock::Duration DeckRestart::retryDelay(int index)
{
    return std::chrono::seconds(int64_t(1) << std::clamp(index, 0, 2));
}

void loadDeck(const DeckLoadContext &context, std::stop_token stop)
{
    DeckBuffer &buffer = *context.buffer;
    const int64_t R = context.sampleRate;
    // A dropped deck's wait for room wakes at once.
    std::stop_callback cancelBuffer(stop, [buffer = context.buffer] { buffer->cancel(); });
    std::shared_ptr<const Clock> clock = context.clock ? context.clock : std::make_shared<BootClock>();

    std::shared_ptr<AudioSource> source = context.source;
    int attempts = 0;
    int64_t start = reachedFrame(buffer);
    int64_t skipOut = 0;

    // Only this thread writes to the buffer, and the mixer's takes leave nextFrame + buffered as they
    // are: the reached frame changes only by what an attempt writes.
    for (;;) {
        const int64_t reachedBefore = reachedFrame(buffer);
        if (stop.stop_requested())
            return;
        const AudioSourceAccess access = source->access();
        const bool isStream = access.kind() == AudioSourceAccess::Kind::restartAtTime;
        std::shared_ptr<ByteReading> reader;
        if (isStream)
            reader =
                std::make_shared<SequentialReader>(source, double(start) / double(R), context.networkContext, stop);
        else
            reader =
                std::make_shared<ReadAheadCache>(source, access.length().value_or(0), context.networkContext, stop);

        std::exception_ptr error;
        try {
            Pass pass{source, reader, isStream, start, skipOut};
            decodePass(pass, buffer, R, stop);
        } catch (...) {
            error = std::current_exception();
        }
        reader->close();

        if (!error) {
            buffer.finish();
            return;
        }
        if (stop.stop_requested())
            return; // the deck was dropped: no mark
        if (isCancellation(error)) {
            // Nobody dropped this deck: a cancellation from elsewhere is a failure, not a silent end.
            log::debug("audio", "deck: a read was cancelled while the deck was still wanted");
            buffer.fail(error);
            return;
        }
        const bool unreachable = AudioFailure::classify(error) == AudioFailure::source(ServerError::Kind::unreachable);
        if (!unreachable) {
            log::debug("audio", "deck: failed: " + AudioFailure::describe(error));
            buffer.fail(error);
            return;
        }

        const int64_t reached = reachedFrame(buffer);
        int index = attempts;
        if (reachedBefore < reached) {
            index = 0;
        } else if (index > 2) {
            log::debug("audio", "deck: the server stayed unreachable; giving up");
            buffer.fail(error);
            return;
        }
        std::shared_ptr<LocalFileSource> local = source->localCopy();
        if (!local) {
            const Clock::Duration delay = DeckRestart::retryDelay(index);
            log::debug("audio", "deck: the server is unreachable; retrying in " +
                                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) +
                                    " s");
            try {
                networkCall<int>(
                    context.networkContext, [clock, delay](CancelToken token) { return sleepOn(clock, delay, token); },
                    stop);
            } catch (...) {
                // A failed wait (cancellation) is no error of its own.
            }
            if (stop.stop_requested())
                return;
            local = source->localCopy();
        }
        if (local)
            source = local;
        attempts = index + 1;
        start = DeckRestart::startFrame(reached, R);
        skipOut = reached - start;
    }
}

DeckLoader::DeckLoader(DeckLoadContext context)
    : m_thread([context = std::move(context)](std::stop_token stop) { loadDeck(context, std::move(stop)); })
{}

DeckLoader::~DeckLoader()
{
    stop();
}

void DeckLoader::stop()
{
    m_thread.request_stop();
}

} // namespace ostrel
