#include "tests/playback/ServedAlbum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ostrel::test {

namespace {

constexpr std::string_view playedPrefix = "/UserPlayedItems/";

} // namespace

ServedAlbum::ServedAlbum(FfmpegFixtures &files, FakeJellyfin &server, const std::vector<int64_t> &lengths)
    : m_server(server)
{
    int number = 1;
    for (const int64_t frames : lengths) {
        Served served;
        served.id = "f";
        served.id += std::string(31, char('0' + number - 1));
        served.frames = frames;
        const QString name = QString::fromStdString(served.id) + ".flac";
        files.make(name, sineSource(frames), {"-c:a", "flac"});
        served.path = files.path(name);
        server.serveFileFrom("/Audio/" + served.id + "/universal", served.path);
        server.route("GET", "/UserItems/" + served.id + "/UserData", FakeJellyfin::Response::json("{}"));
        server.route("POST", std::string(playedPrefix) + served.id, FakeJellyfin::Response::json("{}"));

        Track &track = served.track;
        track.id = ItemID::jellyfin(served.id);
        track.title = "Track " + std::to_string(number);
        track.albumID = ItemID::jellyfin(albumID);
        track.albumTitle = "Sines";
        track.discNumber = 1;
        track.indexNumber = number;
        track.duration = double(ticks(frames)) / 1e7;
        track.format = AudioFormat::make("flac", "flac", 16, sampleRate, std::nullopt, true);
        m_tracks.push_back(std::move(served));
        ++number;
    }
    server.route("GET", "/Items", FakeJellyfin::Response::json(listing().toStdString()));
    for (const char *path : {"/Sessions/Playing", "/Sessions/Playing/Progress", "/Sessions/Playing/Stopped"})
        server.route("POST", path, FakeJellyfin::Response::withStatus(204));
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
        items.append(QJsonObject{{"Id", QString::fromStdString(served.id)},
                                 {"Name", QString::fromStdString(served.track.title)},
                                 {"Type", "Audio"},
                                 {"AlbumId", albumID},
                                 {"Album", "Sines"},
                                 {"IndexNumber", qint64(*served.track.indexNumber)},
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
        if (request.method != "POST" || !request.path.starts_with("/Sessions/Playing") ||
            request.path == "/Sessions/Playing/Progress")
            continue;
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
    return items;
}

size_t ServedAlbum::planRequests(const std::string &id) const
{
    size_t count = 0;
    for (const auto &request : m_server.requests())
        if (request.path == "/Audio/" + id + "/universal" && request.queryValue("playSessionId"))
            ++count;
    return count;
}

} // namespace ostrel::test
