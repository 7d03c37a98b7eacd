#pragma once
// An album of ffmpeg-made FLAC tracks that the fake Jellyfin serves as the server's stored files (with
// byte ranges), with the routes a player needs beside the audio: the album's listing, the session
// reports, the user data the outbox reads and the played marks it sends. What the server received is
// read back from its request log.
#include "OstrelCore/values/Track.h"
#include "tests/audio/DemuxSupport.h"
#include "tests/support/FakeJellyfin.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::test {

class ServedAlbum {
public:
    static constexpr const char *albumID = "0123456789abcdef0123456789abcdef";
    static constexpr int sampleRate = 44100;

    struct Served {
        std::string id;
        int64_t frames = 0;
        QString path; // the FLAC file
        Track track;  // as the Player gets it from the server's listing
    };

    // A start or stop report as the server read it.
    struct SessionReport {
        std::string path; // "/Sessions/Playing" or "/Sessions/Playing/Stopped"
        std::string item;
        std::string session;
        int64_t positionTicks = 0;
    };

    // What the album is made of and how it is served.
    struct Shape {
        std::string albumID = ServedAlbum::albumID;
        std::string title = "Sines";
        // The first character of the tracks' ids: "f000…", "f111…", ...
        char idLetter = 'f';
        // The tracks are one signal (a rising tone) cut where each track ends, as a gapless album is;
        // otherwise each track is a sine of its own.
        bool oneSignal = false;
        // The server's listing of tracks (GET /Items) answers with this album.
        bool listed = true;
        // The audio is served only to a playback plan's session (a stream-cache download is refused),
        // so every play of a track is reported to its session.
        bool streamedOnly = false;
    };

    // Makes one track per length (in frames at 44.1 kHz) and serves them; ids are 32 characters,
    // "f000…", "f111…", ...
    ServedAlbum(FfmpegFixtures &files, FakeJellyfin &server, const std::vector<int64_t> &lengths);
    ServedAlbum(FfmpegFixtures &files, FakeJellyfin &server, const std::vector<int64_t> &lengths, Shape shape);

    // The server's instant mix of each of this album's tracks answers with the other album's tracks.
    void suggest(const ServedAlbum &suggestions);

    const std::vector<Served> &tracks() const { return m_tracks; }
    std::vector<Track> trackValues() const;

    // The listing the server answers for the album's tracks (GET /Items).
    QByteArray listing() const;

    // The start and stop reports the server received, oldest first.
    std::vector<SessionReport> sessionReports() const;
    // The items the server was asked to mark played, oldest first.
    std::vector<std::string> playedMarks() const;
    // How many requests for the item's audio came with a play session: a playback plan's length probe
    // and its reads (a stream-cache download has none).
    size_t planRequests(const std::string &id) const;

    static int64_t ticks(int64_t frames);

private:
    FakeJellyfin &m_server;
    std::string m_albumID;
    std::string m_title;
    std::vector<Served> m_tracks;
};

} // namespace ostrel::test
