// ostrel-mp4info FILE: prints the parsed movie of an MP4 or M4A file as JSON: its tracks, the chosen
// sound track's format, sample count and durations, and the gapless range the packet source publishes.
// Exit status 0 when the file was read, 1 when it could not be opened or parsed, 2 on bad usage.
#include "OstrelAudio/demux/MP4Box.h"
#include "OstrelAudio/demux/MP4PacketSource.h"
#include "OstrelAudio/io/AudioContainer.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"
#include "tools/common/FileByteReader.h"
#include "tools/common/ToolMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace {

using namespace ostrel;

// The code is taken most significant byte first, the order in which the four characters stand in
// the file: for 0x61616320 the shifts 24, 16, 8 and 0 give 'a', 'a', 'c' and a space. Latin-1
// turns each byte into one character, so the text has four characters even for an unprintable
// code.
QString fourCCText(uint32_t code)
{
    QByteArray text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[i] = char(code >> (24 - 8 * i));
    return QString::fromLatin1(text);
}

// Every trak of the moov, with its ID, handler and sample entry type.
QJsonArray listTracks(ByteReading &reader)
{
    QJsonArray tracks;
    int64_t position = 0;
    // Steps over the file's top-level boxes from offset 0 until no further header can be read, a
    // moov has been listed or the known length is reached.
    while (const auto header = readTopLevelBoxHeader(reader, position, MP4Walk::open)) {
        // A moov of maxMoovSize or more is not read into memory; it is stepped over like any other
        // box, and the list stays empty unless a smaller one follows.
        if (header->type == "moov" && header->size < MP4PacketSource::maxMoovSize) {
            // The bytes include the moov's own header, so the offsets below count from the start
            // of the moov, not of the file. They must not be mixed with position.
            const QByteArray bytes = reader.read(position, header->size);
            const auto moov = MP4Box::first(bytes, 0, bytes.size(), "moov");
            if (!moov)
                break;
            for (const auto &trak : MP4Box::children(bytes, moov->payloadStart, moov->end)) {
                if (trak.type != "trak")
                    continue;
                // Each field is added only when its box is there and long enough. A damaged trak
                // therefore still gets an object, if need be an empty one, and the array keeps one
                // entry per trak.
                QJsonObject track;
                // 24 bytes reach the end of the ID in the longer layout (offset 20 plus 4), so one
                // check covers both versions and the version byte too.
                if (const auto tkhd = MP4Box::first(bytes, trak.payloadStart, trak.end, "tkhd");
                    tkhd && tkhd->payloadSize() >= 24) {
                    const bool version1 = bytes[qsizetype(tkhd->payloadStart)] == 1;
                    // One version byte, three flag bytes and two times come before the ID. The
                    // times take 4 bytes each in version 0 (4 + 4 + 4 = 12) and 8 each in version
                    // 1 (4 + 8 + 8 = 20).
                    track["trackID"] = qint64(readUInt32BE(bytes, tkhd->payloadStart + (version1 ? 20 : 12)));
                }
                if (const auto mdia = MP4Box::first(bytes, trak.payloadStart, trak.end, "mdia")) {
                    // The handler type, such as "soun", follows 4 bytes of version and flags and 4
                    // more bytes, hence offset 8 and a least payload of 12.
                    if (const auto hdlr = MP4Box::first(bytes, mdia->payloadStart, mdia->end, "hdlr");
                        hdlr && hdlr->payloadSize() >= 12)
                        track["handler"] = QString::fromLatin1(bytes.mid(qsizetype(hdlr->payloadStart + 8), 4));
                    const auto minf = MP4Box::first(bytes, mdia->payloadStart, mdia->end, "minf");
                    // A missing box gives nullopt, which is handed down the chain, so a trak
                    // without minf or stbl merely lacks its sampleEntry.
                    const auto stbl = minf ? MP4Box::first(bytes, minf->payloadStart, minf->end, "stbl") : std::nullopt;
                    const auto stsd = stbl ? MP4Box::first(bytes, stbl->payloadStart, stbl->end, "stsd") : std::nullopt;
                    // The first 8 bytes are version, flags and the entry count; the entries follow
                    // as ordinary boxes. Only the first entry's type is shown, also when the track
                    // has several.
                    if (stsd && stsd->payloadSize() >= 8) {
                        const auto entries = MP4Box::children(bytes, stsd->payloadStart + 8, stsd->end);
                        if (!entries.empty())
                            track["sampleEntry"] = QString::fromStdString(entries.front().type);
                    }
                }
                tracks.append(track);
            }
            // One moov is enough: the walk does not look for a second.
            break;
        }
        position += header->size;
        // When the reader cannot tell its length, this check is skipped and the walk ends at the
        // first header that cannot be read.
        if (const auto length = reader.length(); length && position >= *length)
            break;
    }
    return tracks;
}

QJsonObject describe(const MP4PacketSource &source)
{
    const MP4Movie &movie = source.movie();
    const StreamInfo &info = source.info();
    // Summed from the sample list itself and not taken from info.realFrames, so the output shows
    // both figures side by side and a difference between them can be seen.
    int64_t sampleFrames = 0;
    for (const auto &sample : source.samples())
        sampleFrames += sample.frames;
    const double rate = info.config.sampleRate;

    // The casts to qint64 choose QJsonValue's integer constructor; a plain unsigned value would be
    // ambiguous between its overloads. A movie without a cookie shows cookieBytes 0.
    QJsonObject format{{"codec", QString::fromStdString(movie.codec)},
                       {"formatID", fourCCText(movie.asbd.mFormatID)},
                       {"formatFlags", qint64(movie.asbd.mFormatFlags)},
                       {"sampleRate", rate},
                       {"channels", qint64(info.config.channels)},
                       {"framesPerPacket", qint64(info.config.frameSize)},
                       {"cookieBytes", movie.cookie ? qint64(movie.cookie->size()) : qint64(0)},
                       {"extradataBytes", qint64(info.config.extradata.size())}};
    QJsonObject moov{{"movieTimescale", qint64(movie.movieTimescale)},
                     {"mediaTimescale", qint64(movie.mediaTimescale)},
                     {"trackID", qint64(movie.trackID)},
                     {"editFrames", qint64(movie.editFrames)},
                     {"hasMovieExtends", movie.hasMovieExtends},
                     {"defaultSampleFrames", qint64(movie.defaultSampleFrames)},
                     {"defaultSampleSize", qint64(movie.defaultSampleSize)}};
    // Optional values are left out when absent, here and below, so that a reader of the JSON can
    // tell "not in the file" from a real 0.
    if (movie.editMediaTime)
        moov["editMediaTime"] = qint64(*movie.editMediaTime);
    if (movie.smpb)
        moov["iTunSMPB"] = QJsonObject{{"priming", qint64(movie.smpb->priming)},
                                       {"remainder", qint64(movie.smpb->remainder)},
                                       {"validFrames", qint64(movie.smpb->validFrames)}};
    QJsonObject gapless{{"primingFrames", qint64(info.primingFrames)}};
    if (info.realFrames) {
        gapless["realFrames"] = qint64(*info.realFrames);
        // Guards the division: with a rate of 0 the seconds are left out here, while sampleSeconds
        // below becomes 0.0. For example, 441000 frames at 44100 Hz give 10.0.
        if (rate > 0)
            gapless["realSeconds"] = double(*info.realFrames) / rate;
    }
    if (info.remainderFrames)
        gapless["remainderFrames"] = qint64(*info.remainderFrames);
    return QJsonObject{{"format", format},
                       {"movie", moov},
                       {"fragmented", source.isFragmented()},
                       {"sampleCount", qint64(source.samples().size())},
                       {"sampleFrames", qint64(sampleFrames)},
                       {"sampleSeconds", rate > 0 ? double(sampleFrames) / rate : 0.0},
                       {"gapless", gapless}};
}

// The exit statuses named here have to agree with what main returns.
constexpr const char *usageText =
    "usage: ostrel-mp4info FILE\n"
    "       ostrel-mp4info --help\n"
    "\n"
    "Prints the parsed movie of an MP4 or M4A file (AAC or ALAC) as JSON on standard output: every track,\n"
    "the sound track's format, its sample count and durations, and the gapless range played.\n"
    "\n"
    "  --help  print this text and exit\n"
    "\n"
    "Exit status: 0 read, 1 the file could not be opened or parsed, 2 bad usage.\n";

constexpr const char *toolName = "ostrel-mp4info";

int usageError(const std::string &problem)
{
    return tool::usageError(toolName, problem);
}

// Why a file the MP4 reader refused is not one it reads, when its first bytes say it is another kind
// of audio file or not an MP4 file at all; empty when it starts like MP4.
std::string notMP4(ByteReading &reader)
{
    // Sixteen bytes from the start of the file are all the verdict rests on; the caller's reader
    // is used again, whatever offset it was last read at.
    const QByteArray head = reader.read(0, 16);
    const AudioContainer container = sniffContainer(head, std::nullopt);
    if (container == AudioContainer::mp4)
        return {};
    const std::map<AudioContainer, const char *> kinds{{AudioContainer::flac, "a FLAC"},
                                                       {AudioContainer::mp3, "an MP3"},
                                                       {AudioContainer::adts, "an ADTS AAC"},
                                                       {AudioContainer::wav, "a WAV"},
                                                       {AudioContainer::aiff, "an AIFF"}};
    // The article is part of the text in the map, so that the sentence reads "it is an MP3 file"
    // or "it is a FLAC file". A container not in the map falls through to the general answer.
    if (const auto kind = kinds.find(container); kind != kinds.end())
        return "it is " + std::string(kind->second) +
               " file, not MP4; ostrel-mp4info reads MP4 and M4A files only (ostrel-decode reads the others)";
    return "it is not an MP4 file (its first bytes are no MP4 box)";
}

// The reader's complaint in words a newcomer follows.
std::string inWords(const AudioReadError &error)
{
    // Both the kind and the exact message are compared. If the parser's wording "no moov" changes,
    // this has to change with it, or the bare message is printed instead.
    if (error.kind() == AudioReadError::Kind::malformed && error.message() == "no moov")
        return "it has no movie box (moov): it is not a whole MP4 file, or it was cut short";
    return error.what();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Looked for anywhere on the command line and before the other checks, so help is printed with
    // status 0 even beside wrong arguments.
    if (arguments.contains("--help") || arguments.contains("-h")) {
        std::fputs(usageText, stdout);
        return 0;
    }
    // The program's own name is arguments[0], so fewer than two entries means that no file was
    // named.
    if (arguments.size() < 2)
        return usageError("no FILE given");
    // A lone "-" is not taken for an option and goes on as the path.
    if (arguments[1].startsWith("-") && arguments[1] != "-")
        return usageError("unknown option " + arguments[1].toStdString());
    if (arguments.size() > 2)
        return usageError("one FILE only; '" + arguments[2].toStdString() + "' is a second one");
    const QString path = arguments[1];
    // Made outside the try block, because the source shares it, listTracks walks it again and the
    // catch block below rereads the first bytes through it.
    auto reader = std::make_shared<ostrel::tool::FileByteReader>(path);
    if (const std::string problem = tool::unreadableFile(path.toStdString()); !problem.empty())
        return tool::failure(toolName, "cannot read " + path.toStdString() + ": " + problem);
    if (!reader->open())
        return tool::failure(toolName,
                             "cannot read " + path.toStdString() + ": " + reader->errorString().toStdString());
    try {
        // The source opens first: its walk bounds the boxes stepped over, so the listing walks few.
        const auto source = MP4PacketSource::open(reader);
        QJsonObject result{{"file", path}, {"tracks", listTracks(*reader)}};
        const QJsonObject details = describe(*source);
        // The details join the file and tracks keys at the top level. A detail with one of those
        // names would overwrite it, so new keys in describe must differ from them.
        for (auto it = details.begin(); it != details.end(); ++it)
            result[it.key()] = it.value();
        // Printed only once the whole result is built, so a file that fails to parse leaves no
        // half JSON on standard output.
        std::fputs(QJsonDocument(result).toJson(QJsonDocument::Indented).constData(), stdout);
    } catch (const AudioReadError &error) {
        // The first bytes are asked before the parser's own complaint is used: for a FLAC file,
        // "it is a FLAC file" helps more than a parse error. An empty answer means the file starts
        // like MP4, and then inWords explains the error.
        const std::string other = notMP4(*reader);
        return tool::failure(toolName,
                             "cannot read " + path.toStdString() + ": " + (other.empty() ? inWords(error) : other));
    } catch (const std::exception &error) {
        return tool::failure(toolName, "cannot read " + path.toStdString() + ": " + error.what());
    }
    return 0;
}
