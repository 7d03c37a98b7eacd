#pragma once
// Test helpers of the demuxer tests: an in-memory byte reader, a builder of hand-made MP4 boxes, and
// audio files made at test time with the ffmpeg command.
#include "OstrelAudio/io/ByteReading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// A byte reader over bytes in memory. As a stream it gives no length. It records every read.
class MemoryByteReader final : public ByteReading {
public:
    struct Read {
        int64_t offset;
        int64_t count;
    };

    explicit MemoryByteReader(QByteArray bytes, bool stream = false) : m_bytes(std::move(bytes)), m_stream(stream) {}

    std::optional<int64_t> length() const override
    {
        if (m_stream)
            return std::nullopt;
        return m_declaredLength.value_or(m_bytes.size());
    }
    QByteArray read(int64_t offset, int64_t count) override;
    void close() override {}

    // Makes length() answer more than the bytes hold (a source shorter than it said).
    void declareLength(int64_t length) { m_declaredLength = length; }
    const std::vector<Read> &reads() const { return m_reads; }
    // Whether any read touched a byte of [from, to).
    bool touched(int64_t from, int64_t to) const;

private:
    QByteArray m_bytes;
    bool m_stream;
    std::optional<int64_t> m_declaredLength;
    std::vector<Read> m_reads;
};

// Bytes from their values: bytes({0xFF, 0xF1}).
QByteArray bytes(std::initializer_list<int> values);

// Big-endian field writers and box makers for hand-made MP4 data.
QByteArray be16(uint32_t value);
QByteArray be32(uint32_t value);
QByteArray be64(uint64_t value);
QByteArray box(const char *type, const QByteArray &payload);
QByteArray fullBox(const char *type, uint8_t version, uint32_t flags, const QByteArray &payload);
QByteArray join(std::initializer_list<QByteArray> parts);

// The parts of a hand-made audio track; each optional box is left out when empty.
struct TrackSpec {
    QByteArray sampleEntry; // a whole sample entry box (mp4aEntry(), alacEntry(), ...)
    uint32_t mediaTimescale = 44100;
    uint32_t trackID = 1;
    QByteArray edts; // a whole edts box
    QByteArray stts; // whole boxes of the sample table
    QByteArray stsz;
    QByteArray stsc;
    QByteArray stco;
    const char *handler = "soun";
    QByteArray stsd; // a whole stsd box in place of the one made from sampleEntry
};
QByteArray mp4aEntry(uint16_t channels = 2, uint32_t rate = 44100, uint16_t version = 0,
                     const QByteArray &children = {});
QByteArray esds(const QByteArray &contents);
QByteArray alacEntry(uint8_t bitDepth, uint8_t channels, uint32_t configRate, uint32_t entryRate = 44100,
                     uint32_t frameLength = 4096);
QByteArray trak(const TrackSpec &spec);
// A moov with an mvhd of the given timescale and the given children after it.
QByteArray moov(uint32_t movieTimescale, std::initializer_list<QByteArray> children);
// Sample-table boxes from plain lists.
QByteArray stts(const std::vector<std::pair<uint32_t, uint32_t>> &entries);
QByteArray stszTable(const std::vector<uint32_t> &sizes);
QByteArray stszConstant(uint32_t size, uint32_t count);
QByteArray stsc(const std::vector<std::pair<uint32_t, uint32_t>> &firstChunkAndSamples);
QByteArray stco(const std::vector<uint32_t> &offsets);
QByteArray co64(const std::vector<uint64_t> &offsets);
// An edit list of version 0 or 1: (segment_duration, media_time) pairs.
QByteArray elst(uint8_t version, const std::vector<std::pair<uint64_t, int64_t>> &entries);
// An ilst-style iTunSMPB item with the given text.
QByteArray smpbItem(const std::string &text);
// An mvex with one trex.
QByteArray mvex(uint32_t trackID, uint32_t defaultDuration, uint32_t defaultSize);

// Audio files made by ffmpeg into a temporary folder that lives as long as the object.
class FfmpegFixtures {
public:
    FfmpegFixtures();
    bool available() const { return m_ok; }
    // Runs ffmpeg with "-f lavfi -i <source>" and the given output arguments, writing `name`; answers the
    // file's bytes, or empty (and a test failure) when ffmpeg failed.
    QByteArray make(const QString &name, const QString &source, const QStringList &outputArguments);
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// The audio packets of a file as ffprobe lists them: (byte position, size), in order.
std::vector<std::pair<int64_t, int64_t>> ffprobePackets(const QString &path);

// The presentation times of those packets, in seconds.
std::vector<double> ffprobePacketTimes(const QString &path);

// A sine of the given number of frames as an ffmpeg lavfi source.
QString sineSource(int64_t frames, int sampleRate = 44100, int channels = 2);

} // namespace ostrel::test
