#include "OstrelAudio/demux/MP4PacketSource.h"

#include "OstrelAudio/demux/MP4Box.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

QByteArray readWholeBox(ByteReading &reader, int64_t position, int64_t size)
{
    return reader.read(position, size);
}

// Where the walk goes after a moof: past the mdat that follows it, or right after the moof.
int64_t pastFollowingMdat(ByteReading &reader, int64_t position)
{
    const auto header = readTopLevelBoxHeader(reader, position, MP4Walk::fragment);
    if (header && header->type == "mdat" && header->size >= header->headerLength)
        return position + header->size;
    return position;
}

// Top-level boxes other than moov and moof are stepped over unread. The walk steps over at most
// skippedBoxAllowance of them, plus skippedBoxesPerFragment for each moof it has read (segments of
// fragmented streams come with their own styp, sidx and mdat boxes); beyond that the data is refused.
constexpr int64_t skippedBoxAllowance = 1024;
constexpr int64_t skippedBoxesPerFragment = 4;

void countSkippedBox(int64_t &skipped, int64_t fragments)
{
    if (++skipped > skippedBoxAllowance + skippedBoxesPerFragment * fragments)
        throw AudioReadError::malformed("too many boxes");
}

int64_t saturatingAdd(int64_t a, int64_t b)
{
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b)
        return std::numeric_limits<int64_t>::max();
    return a + b;
}

} // namespace

std::unique_ptr<MP4PacketSource> MP4PacketSource::open(std::shared_ptr<ByteReading> reader)
{
    ByteReading &bytes = *reader;
    const bool isStream = !bytes.length().has_value();
    int64_t position = 0;
    std::optional<MP4Movie> movie;
    std::vector<MP4Sample> samples;
    bool moofSeen = false;
    bool fragmentedStream = false;
    int64_t walkPosition = 0;
    int64_t fragments = 0;
    int64_t skipped = 0;
    const auto reachedLength = [&] {
        const auto length = bytes.length();
        return length && position >= *length;
    };

    while (true) {
        const auto header = readTopLevelBoxHeader(bytes, position, MP4Walk::open);
        if (!header)
            break;
        if (header->type == "moov") {
            if (header->size >= maxMoovSize)
                throw AudioReadError::malformed("moov too large");
            movie = MP4Movie::parse(readWholeBox(bytes, position, header->size), bytes.length());
            samples = std::move(movie->samples);
            position += header->size;
            if (!samples.empty() || !movie->hasMovieExtends || reachedLength())
                break;
        } else if (header->type == "moof") {
            if (!movie)
                throw AudioReadError::malformed("moof before moov");
            if (header->size >= maxMoofSize)
                throw AudioReadError::malformed("moof too large");
            // The budget keeps the whole list within MP4Movie::maxSampleCount ("too many samples").
            const int64_t budget = MP4Movie::maxSampleCount - int64_t(samples.size());
            // The bytes that can carry the samples: the file, or in a stream the mdat after the moof (the
            // moof is read first: a stream is read forwards).
            const QByteArray moofBytes = readWholeBox(bytes, position, header->size);
            const int64_t dataEnd = isStream ? pastFollowingMdat(bytes, position + header->size) : *bytes.length();
            const std::vector<MP4Sample> fragment = movie->fragmentSamples(moofBytes, position, budget, dataEnd);
            samples.insert(samples.end(), fragment.begin(), fragment.end());
            position += header->size;
            ++fragments;
            if (isStream) {
                walkPosition = dataEnd; // past the mdat that follows, or right after the moof
                fragmentedStream = true;
                break;
            }
            moofSeen = true;
            if (reachedLength())
                break;
        } else if (header->type == "mdat" && isStream) {
            throw AudioReadError::unsupported("a stream with its media before its header");
        } else {
            countSkippedBox(skipped, fragments);
            position += header->size;
            if (reachedLength())
                break;
        }
    }

    if (!movie)
        throw AudioReadError::malformed("no moov");
    if (samples.empty() && !moofSeen && !fragmentedStream)
        throw AudioReadError::malformed("no samples");

    std::unique_ptr<MP4PacketSource> source(new MP4PacketSource());
    source->m_reader = std::move(reader);
    source->m_isStream = isStream;
    source->m_fragmented = fragmentedStream || moofSeen || movie->hasMovieExtends;
    source->m_info = movie->playableRange(samples, source->m_fragmented);
    requirePlayable(source->m_info);
    source->m_movie = std::move(*movie);
    source->m_movie.samples.clear(); // the source's own list is the one that counts
    source->m_samples = std::move(samples);
    source->m_walkPosition = walkPosition;
    // A stream whose moov holds the whole sample table has nothing more to walk.
    source->m_walkEnd = isStream && !source->m_fragmented;
    return source;
}

SeekResult MP4PacketSource::seek(int64_t toFrame)
{
    if (toFrame < 1 || m_isStream) {
        m_cursor = 0;
        return {m_info.primingFrames, 0};
    }
    const int64_t fpp = std::max<int64_t>(m_info.config.frameSize, 1);
    const int64_t target = toFrame + m_info.primingFrames;
    const int64_t lastIndex = int64_t(m_samples.size()) - 1;
    const int64_t index = std::max<int64_t>(std::min(target / fpp, lastIndex) - 1, 0);
    m_cursor = size_t(index);
    return {target - index * fpp, toFrame};
}

std::optional<PacketBatch> MP4PacketSource::nextBatch()
{
    if (m_cursor < m_samples.size())
        return buildBatch();
    if (m_isStream && !m_walkEnd && walkMore())
        return buildBatch();
    return std::nullopt;
}

QByteArray MP4PacketSource::readRun(int64_t offset, int64_t count)
{
    QByteArray bytes = m_reader->read(offset, count);
    if (bytes.size() < count)
        throw AudioReadError::malformed("the data ended inside a packet");
    return bytes;
}

PacketBatch MP4PacketSource::buildBatch()
{
    const bool isAAC = m_info.config.codecID == AV_CODEC_ID_AAC;
    PacketBatch batch;
    size_t index = m_cursor;
    size_t runFirst = index;
    int64_t runStart = m_samples[index].offset;
    int64_t runEnd = runStart + m_samples[index].size;
    struct Pending {
        size_t first;
        size_t last; // past the end
        int64_t start;
        int64_t end;
    };
    const auto framesOf = [&](const MP4Sample &sample) {
        return isAAC ? int64_t(m_info.config.frameSize) : int64_t(sample.frames);
    };
    const auto readPending = [&](const Pending &run) {
        const QByteArray bytes = readRun(run.start, run.end - run.start);
        const int64_t base = batch.data.size();
        for (size_t i = run.first; i < run.last; ++i) {
            const MP4Sample &sample = m_samples[i];
            batch.descriptions.push_back({base + (sample.offset - run.start), 0, sample.size});
            batch.frames += framesOf(sample);
        }
        if (batch.data.isEmpty())
            batch.data = bytes; // one run (the usual batch): shared, not copied
        else
            batch.data.append(bytes);
    };
    int64_t frames = framesOf(m_samples[index]); // of the samples up to index
    ++index;
    while (true) {
        const bool full = int64_t(index - m_cursor) >= batchPacketLimit || index >= m_samples.size() ||
                          batch.data.size() >= batchByteLimit || frames >= batchFrameLimit;
        if (full)
            break;
        const MP4Sample &next = m_samples[index];
        frames += framesOf(next);
        if (next.offset != runEnd) {
            readPending({runFirst, index, runStart, runEnd});
            runFirst = index;
            runStart = next.offset;
            runEnd = next.offset;
        }
        runEnd += next.size;
        ++index;
    }
    readPending({runFirst, index, runStart, runEnd});
    batch.packetCount = int64_t(index - m_cursor);
    m_cursor = index;
    return batch;
}

bool MP4PacketSource::walkMore()
{
    int64_t skipped = 0;
    while (true) {
        const auto header = readTopLevelBoxHeader(*m_reader, m_walkPosition, MP4Walk::fragment);
        if (!header) {
            m_walkEnd = true;
            return false;
        }
        if (header->type != "moof") {
            countSkippedBox(skipped, 0);
            m_walkPosition += header->size;
            continue;
        }
        if (header->size >= maxMoofSize)
            throw AudioReadError::malformed("moof too large");
        const int64_t moofPosition = m_walkPosition;
        // The moof first, then the header of the mdat after it: a stream is read forwards. The samples
        // must fit in the file, or in a stream in that mdat.
        const QByteArray moofBytes = readWholeBox(*m_reader, moofPosition, header->size);
        const int64_t afterMdat = pastFollowingMdat(*m_reader, moofPosition + header->size);
        auto fragment = m_movie.fragmentSamples(moofBytes, moofPosition, MP4Movie::maxSampleCount,
                                                m_reader->length().value_or(afterMdat));
        m_walkPosition = afterMdat;
        if (fragment.empty())
            continue;
        if (m_info.realFrames) {
            int64_t frames = 0;
            for (const auto &sample : fragment)
                frames += sample.frames;
            m_info.realFrames = saturatingAdd(*m_info.realFrames, frames);
        }
        m_samples = std::move(fragment);
        m_cursor = 0;
        return true;
    }
}

} // namespace ostrel
