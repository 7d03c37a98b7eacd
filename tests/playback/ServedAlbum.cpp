/*
 * Builds an album in its constructor: for each length it makes a FLAC file, registers the routes
 * for it and fills in the Track that a player should end up with. The listing is rendered from
 * those same records, so the JSON and the Track values agree. The query methods keep no state of
 * their own; they filter the server's request log anew on each call, so their results grow as the
 * player works.
 */
#include "tests/playback/ServedAlbum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ostrel::test {

namespace {

// Used both to register the route and to cut the id out of logged paths in playedMarks(), so the
// two cannot drift apart.
constexpr std::string_view playedPrefix = "/UserPlayedItems/";

// Frames [from, from + frames) of one rising tone at 44.1 kHz, stereo: no stretch of it repeats, so a
// join that drops, repeats or moves frames shows in the samples.
QString risingToneSource(int64_t from, int64_t frames)
{
    // The phase 220t + 40t² gives a pitch of 220 + 80t Hz, so 220 Hz at the start and 300 Hz after
    // one second. The tone is always generated from zero and then trimmed, which keeps the phase
    // continuous across tracks; end_sample is exclusive. asetpts restarts the timestamps at zero
    // for the cut piece.
    return QString("aevalsrc=0.5*sin(2*PI*(220*t+40*t*t)):s=%1,atrim=start_sample=%2:end_sample=%3,"
                   "asetpts=N/SR/TB,aformat=channel_layouts=stereo")
        .arg(ServedAlbum::sampleRate)
        .arg(from)
        .arg(from + frames);
}

} // namespace

// Shape's member initialisers cannot be used in a default argument inside ServedAlbum, so this
// overload supplies Shape{}.
ServedAlbum::ServedAlbum(FfmpegFixtures &files, FakeJellyfin &server, const std::vector<int64_t> &lengths)
    : ServedAlbum(files, server, lengths, Shape{})
{}

// The server is kept by reference and must outlive the album; files is used only during
// construction. Albums on one server need different idLetters, or their ids, file names and routes
// coincide.
ServedAlbum::ServedAlbum(FfmpegFixtures &files, FakeJellyfin &server, const std::vector<int64_t> &lengths, Shape shape)
    : m_server(server), m_albumID(shape.albumID), m_title(shape.title)
{
    int number = 1;
    int64_t signalFrame = 0;
    for (const int64_t frames : lengths) {
        Served served;
        served.id = std::string(1, shape.idLetter);
        // The digit is the track number less one, so track 1 repeats '0' and track 10 repeats '9'.
        // Keep lengths to ten entries, as the character after '9' is no digit.
        served.id += std::string(31, char('0' + number - 1));
        served.frames = frames;
        const QString name = QString::fromStdString(served.id) + ".flac";
        files.make(name, shape.oneSignal ? risingToneSource(signalFrame, frames) : sineSource(frames),
                   {"-c:a", "flac"});
        // The next track starts where this one ends: lengths 44100 and 22050 give the frames [0,
        // 44100) and [44100, 66150).
        signalFrame += frames;
        served.path = files.path(name);
        server.serveFileFrom("/Audio/" + served.id + "/universal", served.path);
        if (shape.streamedOnly) {
            FakeJellyfin::FileOptions options;
            options.requiredQuery = "playSessionId";
            server.setFileOptions("/Audio/" + served.id + "/universal", options);
        }
        server.route("GET", "/UserItems/" + served.id + "/UserData", FakeJellyfin::Response::json("{}"));
        server.route("POST", std::string(playedPrefix) + served.id, FakeJellyfin::Response::json("{}"));

        Track &track = served.track;
        track.setID(ItemID::jellyfin(served.id));
        track.setTitle("Track " + std::to_string(number));
        track.setAlbumID(ItemID::jellyfin(m_albumID));
        track.setAlbumTitle(m_title);
        track.setDiscNumber(1);
        track.setIndexNumber(number);
        // Goes through ticks() so that the duration carries the same rounding as RunTimeTicks in
        // the listing: 1000 frames are 226757 ticks, or 0.0226757 s.
        track.setDuration(double(ticks(frames)) / 1e7);
        track.setFormat(AudioFormat::make("flac", "flac", 16, sampleRate, std::nullopt, true));
        m_tracks.push_back(std::move(served));
        ++number;
    }
    // Must follow the loop, because listing() is rendered here once from the finished m_tracks.
    if (shape.listed)
        server.route("GET", "/Items", FakeJellyfin::Response::json(listing().toStdString()));
    for (const char *path : {"/Sessions/Playing", "/Sessions/Playing/Progress", "/Sessions/Playing/Stopped"})
        server.route("POST", path, FakeJellyfin::Response::withStatus(204));
}

void ServedAlbum::suggest(const ServedAlbum &suggestions)
{
    // Taken from the other album's records, not its /Items route, so that album may have listed
    // unset.
    const std::string mix = suggestions.listing().toStdString();
    for (const auto &served : m_tracks)
        m_server.route("GET", "/Songs/" + served.id + "/InstantMix", FakeJellyfin::Response::json(mix));
}

std::vector<Track> ServedAlbum::trackValues() const
{
    std::vector<Track> values;
    for (const auto &served : m_tracks)
        values.push_back(served.track);
    return values;
}

int64_t ServedAlbum::ticks(int64_t frames)
{
    // Ticks are 100 ns units, ten million to the second. Adding 0.5 before the cast rounds to the
    // nearest for frame counts of zero or more: 44100 frames give 10000000, and one frame (226.76)
    // gives 227.
    return int64_t(double(frames) / double(sampleRate) * 1e7 + 0.5);
}

QByteArray ServedAlbum::listing() const
{
    QJsonArray items;
    for (const auto &served : m_tracks) {
        const qint64 runTime = ticks(served.frames);
        QJsonObject stream{
            {"Type", "Audio"}, {"Codec", "flac"}, {"SampleRate", sampleRate}, {"BitDepth", 16}, {"Channels", 2}};
        QJsonObject source{{"Container", "flac"}, {"RunTimeTicks", runTime}, {"MediaStreams", QJsonArray{stream}}};
        // These fields mirror the Track setters in the constructor; change both together. The
        // index number can be dereferenced because the constructor sets it on every track.
        items.append(QJsonObject{{"Id", QString::fromStdString(served.id)},
                                 {"Name", QString::fromStdString(served.track.title())},
                                 {"Type", "Audio"},
                                 {"AlbumId", QString::fromStdString(m_albumID)},
                                 {"Album", QString::fromStdString(m_title)},
                                 {"IndexNumber", qint64(*served.track.indexNumber())},
                                 {"ParentIndexNumber", 1},
                                 {"RunTimeTicks", runTime},
                                 {"Container", "flac"},
                                 {"MediaSources", QJsonArray{source}}});
    }
    return QJsonDocument(QJsonObject{{"Items", items}, {"TotalRecordCount", int(items.size())}}).toJson();
}

std::vector<ServedAlbum::SessionReport> ServedAlbum::sessionReports() const
{
    std::vector<SessionReport> reports;
    for (const auto &request : m_server.requests()) {
        // The prefix also matches progress reports, which are dropped by their exact path so that
        // just starts and stops remain.
        if (request.method != "POST" || !request.path.starts_with("/Sessions/Playing") ||
            request.path == "/Sessions/Playing/Progress")
            continue;
        // A body that is not a JSON object parses to an empty one, so its report still appears,
        // with empty strings and position 0.
        const auto body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        reports.push_back(SessionReport{request.path, body["ItemId"].toString().toStdString(),
                                        body["PlaySessionId"].toString().toStdString(),
                                        int64_t(body["PositionTicks"].toDouble())});
    }
    return reports;
}

std::vector<std::string> ServedAlbum::playedMarks() const
{
    std::vector<std::string> items;
    for (const auto &request : m_server.requests())
        if (request.method == "POST" && request.path.starts_with(playedPrefix))
            items.push_back(request.path.substr(playedPrefix.size()));
    // Repeated marks are kept, so a test can tell an item marked twice from one marked once.
    return items;
}

size_t ServedAlbum::planRequests(const std::string &id) const
{
    size_t count = 0;
    // The method is not checked, so a HEAD probe would count just as a GET does, and each ranged
    // read counts separately.
    for (const auto &request : m_server.requests())
        if (request.path == "/Audio/" + id + "/universal" && request.queryValue("playSessionId"))
            ++count;
    return count;
}

} // namespace ostrel::test
