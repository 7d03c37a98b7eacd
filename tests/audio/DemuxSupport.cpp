/*
 * Makes the demuxer tests' input in two ways and gives them the means to check what was read.
 * Hand-made MP4 data grows from the inside out: the integer writers feed box() and fullBox(), the
 * table and entry builders wrap their fields in those, and trak() and moov() nest the results.
 * Sizes are taken from finished payloads, so children are built before their parents. Real files
 * come from the ffmpeg command, and ffprobe lists their packets as an independent reference.
 */
#include "tests/audio/DemuxSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace ostrel::test {

QByteArray MemoryByteReader::read(int64_t offset, int64_t count)
{
    // Recorded before the range check, so a refused read shows up in reads() as well.
    m_reads.push_back({offset, count});
    if (offset < 0 || count <= 0 || offset >= m_bytes.size())
        return {};
    // Cut to the bytes really held, whatever declareLength() said: with 10 bytes, read(8, 5) gives
    // 2.
    return m_bytes.mid(qsizetype(offset), qsizetype(std::min<int64_t>(count, m_bytes.size() - offset)));
}

bool MemoryByteReader::touched(int64_t from, int64_t to) const
{
    for (const auto &read : m_reads) {
        // Two half-open ranges overlap when each starts before the other ends. A read of 4 bytes
        // at 8 touches [11, 20) but not [12, 20). The count is the one asked for, even if read()
        // returned fewer bytes.
        if (read.count > 0 && read.offset < to && read.offset + read.count > from)
            return true;
    }
    return false;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray be16(uint32_t value)
{
    QByteArray bytes(2, '\0');
    // Only the low 16 bits are kept.
    bytes[0] = char(value >> 8);
    bytes[1] = char(value);
    return bytes;
}

QByteArray be32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

QByteArray be64(uint64_t value)
{
    return be32(uint32_t(value >> 32)) + be32(uint32_t(value));
}

QByteArray box(const char *type, const QByteArray &payload)
{
    // The size counts the 8 header bytes, so an empty payload gives 8. Exactly four characters of
    // type are read.
    return be32(uint32_t(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

QByteArray fullBox(const char *type, uint8_t version, uint32_t flags, const QByteArray &payload)
{
    // The version takes the top byte and the mask keeps flags out of it: version 1 with flags 7
    // gives 01 00 00 07.
    return box(type, be32((uint32_t(version) << 24) | (flags & 0xFFFFFF)) + payload);
}

QByteArray join(std::initializer_list<QByteArray> parts)
{
    QByteArray bytes;
    for (const auto &part : parts)
        bytes += part;
    return bytes;
}

namespace {
// The 28 bytes of a sound sample entry's fixed fields, version 0, 1 or 2 (with the extra fields zeroed).
QByteArray soundEntryFields(uint16_t version, uint16_t channels, uint32_t rate)
{
    QByteArray fields = QByteArray(6, '\0') + be16(1); // reserved, data_reference_index
    fields += be16(version) + QByteArray(6, '\0');     // version, revision, vendor
    // The rate is 16.16 fixed point, so 44100 becomes AC 44 00 00. A rate above 65535 does not fit
    // and keeps its low 16 bits: 96000 reads back as 30464.
    fields += be16(channels) + be16(16) + be16(0) + be16(0) + be32(rate << 16);
    if (version == 1)
        fields += QByteArray(16, '\0');
    else if (version == 2)
        fields += QByteArray(36, '\0');
    return fields;
}
} // namespace

QByteArray mp4aEntry(uint16_t channels, uint32_t rate, uint16_t version, const QByteArray &children)
{
    return box("mp4a", soundEntryFields(version, channels, rate) + children);
}

QByteArray esds(const QByteArray &contents)
{
    return fullBox("esds", 0, 0, contents);
}

// The entry and the configuration inside it carry separate rates, so a test can make them
// disagree. The outer channel count stays 2 whatever the configuration says.
QByteArray alacEntry(uint8_t bitDepth, uint8_t channels, uint32_t configRate, uint32_t entryRate, uint32_t frameLength)
{
    QByteArray config = be32(frameLength) + QByteArray(1, '\0') + QByteArray(1, char(bitDepth));
    config +=
        QByteArray(1, char(40)) + QByteArray(1, char(10)) + QByteArray(1, char(14)) + QByteArray(1, char(channels));
    config += be16(255) + be32(0) + be32(0) + be32(configRate);
    return box("alac", soundEntryFields(0, 2, entryRate) + fullBox("alac", 0, 0, config));
}

QByteArray trak(const TrackSpec &spec)
{
    // Flags 7 mark the track as enabled, in the movie and in the preview. The 12 bytes of fields
    // and 68 zeros fill the 80 bytes of a version 0 header.
    const QByteArray tkhd = fullBox("tkhd", 0, 7, be32(0) + be32(0) + be32(spec.trackID) + QByteArray(68, '\0'));
    const QByteArray mdhd = fullBox("mdhd", 0, 0, be32(0) + be32(0) + be32(spec.mediaTimescale) + be32(0) + be32(0));
    const QByteArray hdlr =
        fullBox("hdlr", 0, 0, be32(0) + QByteArray(spec.handler, 4) + QByteArray(12, '\0') + QByteArray(1, '\0'));
    // A ready-made stsd wins over sampleEntry. With neither, the box states an entry count of 0.
    const QByteArray stsd = !spec.stsd.isEmpty()
                                ? spec.stsd
                                : fullBox("stsd", 0, 0, be32(spec.sampleEntry.isEmpty() ? 0 : 1) + spec.sampleEntry);
    // An empty QByteArray adds no bytes, which is how a box is left out. The parts go in as given,
    // so stco can hold a co64 box.
    const QByteArray stbl = box("stbl", stsd + spec.stts + spec.stsz + spec.stsc + spec.stco);
    const QByteArray minf = box("minf", stbl);
    const QByteArray mdia = box("mdia", mdhd + hdlr + minf);
    return box("trak", tkhd + spec.edts + mdia);
}

QByteArray moov(uint32_t movieTimescale, std::initializer_list<QByteArray> children)
{
    QByteArray payload =
        fullBox("mvhd", 0, 0, be32(0) + be32(0) + be32(movieTimescale) + be32(0) + QByteArray(80, '\0'));
    for (const auto &child : children)
        payload += child;
    return box("moov", payload);
}

// Runs of equal durations: {43, 1024}, {1, 68} means 43 × 1024 + 68 = 44100 units.
QByteArray stts(const std::vector<std::pair<uint32_t, uint32_t>> &entries)
{
    QByteArray payload = be32(uint32_t(entries.size()));
    for (const auto &[count, delta] : entries)
        payload += be32(count) + be32(delta);
    return fullBox("stts", 0, 0, payload);
}

QByteArray stszTable(const std::vector<uint32_t> &sizes)
{
    // A common size of 0 announces that a size for each sample follows; stszConstant() puts the
    // size here and writes no table.
    QByteArray payload = be32(0) + be32(uint32_t(sizes.size()));
    for (const auto size : sizes)
        payload += be32(size);
    return fullBox("stsz", 0, 0, payload);
}

QByteArray stszConstant(uint32_t size, uint32_t count)
{
    return fullBox("stsz", 0, 0, be32(size) + be32(count));
}

QByteArray stsc(const std::vector<std::pair<uint32_t, uint32_t>> &firstChunkAndSamples)
{
    QByteArray payload = be32(uint32_t(firstChunkAndSamples.size()));
    // A row holds until the next row's first chunk, counting from 1: {1, 10}, {5, 4} puts 10
    // samples in chunks 1 to 4 and 4 from chunk 5 on. The last field picks the first sample entry.
    for (const auto &[firstChunk, samples] : firstChunkAndSamples)
        payload += be32(firstChunk) + be32(samples) + be32(1);
    return fullBox("stsc", 0, 0, payload);
}

QByteArray stco(const std::vector<uint32_t> &offsets)
{
    QByteArray payload = be32(uint32_t(offsets.size()));
    for (const auto offset : offsets)
        payload += be32(offset);
    return fullBox("stco", 0, 0, payload);
}

QByteArray co64(const std::vector<uint64_t> &offsets)
{
    QByteArray payload = be32(uint32_t(offsets.size()));
    for (const auto offset : offsets)
        payload += be64(offset);
    return fullBox("co64", 0, 0, payload);
}

// Gives the elst alone; TrackSpec::edts needs it wrapped in an edts box. A media time of -1, an
// empty edit, becomes all FF bytes in either width.
QByteArray elst(uint8_t version, const std::vector<std::pair<uint64_t, int64_t>> &entries)
{
    QByteArray payload = be32(uint32_t(entries.size()));
    for (const auto &[duration, mediaTime] : entries) {
        if (version == 1)
            payload += be64(duration) + be64(uint64_t(mediaTime));
        else
            payload += be32(uint32_t(duration)) + be32(uint32_t(int32_t(mediaTime)));
        // The playback rate 1.0, as 16.16 fixed point.
        payload += be32(0x00010000);
    }
    return fullBox("elst", version, 0, payload);
}

QByteArray smpbItem(const std::string &text)
{
    const QByteArray name = fullBox("name", 0, 0, QByteArray("iTunSMPB"));
    const QByteArray data = box("data", be32(1) + be32(0) + QByteArray::fromStdString(text));
    // Here meta is a plain box, with no version and flags word before ilst.
    return box("udta", box("meta", box("ilst", box("----", fullBox("mean", 0, 0, "com.apple.iTunes") + name + data))));
}

QByteArray mvex(uint32_t trackID, uint32_t defaultDuration, uint32_t defaultSize)
{
    return box("mvex",
               fullBox("trex", 0, 0, be32(trackID) + be32(1) + be32(defaultDuration) + be32(defaultSize) + be32(0)));
}

FfmpegFixtures::FfmpegFixtures()
{
    // Tells only that the temporary folder exists, not that ffmpeg can be run.
    m_ok = m_dir.isValid();
}

QByteArray FfmpegFixtures::make(const QString &name, const QString &source, const QStringList &outputArguments)
{
    QProcess ffmpeg;
    // -y and -nostdin keep ffmpeg from stopping to ask a question, and the error log level leaves
    // just the reason for a failure to print.
    QStringList arguments{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i", source};
    arguments += outputArguments;
    arguments += path(name);
    ffmpeg.start("ffmpeg", arguments);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed for " << name.toStdString() << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return {};
    }
    return file.readAll();
}

std::vector<std::pair<int64_t, int64_t>> ffprobePackets(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pos,size", "-of",
                              "compact", path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) {
        ADD_FAILURE() << "ffprobe failed for " << path.toStdString();
        return {};
    }
    std::vector<std::pair<int64_t, int64_t>> packets;
    for (const QByteArray &line : ffprobe.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("packet|"))
            continue;
        // Stays -1 when the line lacks the field. Fields are found by name, so their order in the
        // line does not matter.
        int64_t size = -1;
        int64_t pos = -1;
        for (const QByteArray &field : line.split('|')) {
            if (field.startsWith("size="))
                size = field.mid(5).toLongLong();
            else if (field.startsWith("pos="))
                pos = field.mid(4).toLongLong();
        }
        packets.emplace_back(pos, size);
    }
    return packets;
}

std::vector<double> ffprobePacketTimes(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pts_time", "-of",
                              "compact", path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) {
        ADD_FAILURE() << "ffprobe failed for " << path.toStdString();
        return {};
    }
    std::vector<double> times;
    for (const QByteArray &line : ffprobe.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("packet|"))
            continue;
        // A packet without a pts_time field adds nothing, so the indexes match those of
        // ffprobePackets() only if each packet has one.
        for (const QByteArray &field : line.split('|')) {
            if (field.startsWith("pts_time="))
                times.push_back(field.mid(9).toDouble());
        }
    }
    return times;
}

QString sineSource(int64_t frames, int sampleRate, int channels)
{
    // end_sample is the first sample dropped, so exactly `frames` samples remain: 48000 at 48000
    // Hz is one second.
    QString source = QString("sine=frequency=440:sample_rate=%1,atrim=end_sample=%2").arg(sampleRate).arg(frames);
    if (channels == 2)
        source += ",aformat=channel_layouts=stereo";
    else if (channels == 1)
        source += ",aformat=channel_layouts=mono";
    return source;
}

} // namespace ostrel::test
