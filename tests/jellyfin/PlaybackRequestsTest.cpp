// The playback side of the Jellyfin client through a recording loader: the universal request and
// the plan chosen per quality, download requests, session report bodies byte for byte, user data,
// instant mixes, lyrics and new playlists.
#include "OstrelJellyfin/JellyfinPlaybackRules.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/JellyfinStaticSource.h"
#include "OstrelJellyfin/JellyfinTranscodeSource.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/RecordingHttpLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;
using test::failureOf;
using test::RecordingHttpLoader;
using test::run;

namespace {

using Query = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Expected in the query of the playback, download, user data and mix requests, and inside the JSON
// body of a new playlist.
const std::string userID = "0f1e2d3c4b5a49687766554433221100";

// Two servers that differ in their user and share one recording loader, so a request from either
// shows up in the same list. The loader is declared first because members are initialized in order
// and both servers copy the pointer.
struct Client {
    std::shared_ptr<RecordingHttpLoader> loader = std::make_shared<RecordingHttpLoader>();
    // The one loader fills all four slots, so a request is recorded whichever slot the server
    // picks for it. The base URL has a path of its own, so expected paths start with /jf.
    JellyfinServer server{{.serverURL = QUrl("http://127.0.0.1:8096/jf/"),
                           .token = "tok",
                           .userID = userID,
                           .deviceID = "device-1",
                           .deviceName = "Desk",
                           .appVersion = "1.0",
                           .loaders = {loader, loader, loader, loader}}};
    // Has a token but no user ID, so the unauthorized failures the tests expect from it come from
    // the missing user and not from a missing token.
    JellyfinServer signedOut{{.serverURL = QUrl("http://127.0.0.1:8096/jf/"),
                              .token = "tok",
                              .deviceID = "device-1",
                              .deviceName = "Desk",
                              .appVersion = "1.0",
                              .loaders = {loader, loader, loader, loader}}};

    Client()
    {
        // The length probe of a stored file.
        loader->setHandler([](const HttpRequest &) {
            // The number after the slash is the full length, which the plan test expects back as
            // source->length() 5000. The one-byte body matches the range 0-0. A test that needs
            // another reply replaces this one with answer() or fail().
            return HttpResponse{206, {{"Content-Range", "bytes 0-0/5000"}}, "x"};
        });
    }
    // The result keeps the order of the query items, and Query is a vector, so comparing it also
    // checks their order.
    Query lastQuery() const { return RecordingHttpLoader::queryOf(loader->lastRequest()); }
    // Stays percent-encoded, so an escape in the path would show in the comparison.
    std::string lastPath() const { return loader->lastRequest().url.path(QUrl::FullyEncoded).toStdString(); }
};

// Every track made here has the same ID, so a test that needs different tracks must set another
// one. The default of 200 seconds is short enough for a transcode to keep its smallest time-out.
Track trackWith(std::optional<AudioFormat> format, std::optional<double> duration = 200)
{
    Track track;
    track.setID(ItemID::jellyfin("a1b2c3"));
    track.setTitle("Song");
    track.setFormat(std::move(format));
    track.setDuration(duration);
    return track;
}

// The fifth argument is the bit rate in bits per second; the second is the container, which the
// stored request names in its query.
const AudioFormat flac = AudioFormat::make("flac", "flac", 16, 44100, 900000);
// Lossless but without a container. A stored request has to name one, so this format is transcoded
// even at original quality.
const AudioFormat flacWithoutContainer = AudioFormat::make("flac");
const AudioFormat mp3 = AudioFormat::make("mp3", "mp3", std::nullopt, 44100, 320000);

// The query items a transcode adds after the user, device and session items. Both rates carry the
// same text in bits per second, so 192 kbps is passed as "192000".
Query transcodeItems(const std::string &bitsPerSecond)
{
    return {{"transcodingContainer", "mp4"},
            {"transcodingProtocol", "http"},
            {"audioCodec", "aac"},
            {"audioBitRate", bitsPerSecond},
            {"maxStreamingBitrate", bitsPerSecond}};
}

// A plan with just the fields the session reports need. The session ID is fixed, where
// playbackPlan makes a new one each time, so whole bodies can be compared as text. It has no
// source and must not be played.
PlaybackPlan planOf(PlayMethod method)
{
    PlaybackPlan plan;
    plan.item = ItemID::jellyfin("a1b2c3");
    plan.method = method;
    plan.sessionID = "5C1F0F4E-2D1A-4B7E-9E0B-6A1D2C3B4A59";
    return plan;
}

} // namespace

// A lossy file with a container is played as stored even at low quality. A lossless one is stored
// at original and transcoded below that. Without a known container the track is always transcoded,
// and original then gives the same 256 kbps as high.
TEST(JellyfinPlaybackPlan, choosesStoredOrTranscodedByQuality)
{
    struct Case {
        const char *name;
        std::optional<AudioFormat> format;
        Quality quality;
        std::optional<int64_t> kbps; // none: as stored
    } cases[] = {
        {"lossless original plays as stored", flac, Quality::original, std::nullopt},
        {"lossless medium is AAC 192", flac, Quality::medium, 192},
        {"lossless low is AAC 128", flac, Quality::low, 128},
        {"lossy plays as stored at low", mp3, Quality::low, std::nullopt},
        {"no container, original", flacWithoutContainer, Quality::original, 256},
        {"no container, high", flacWithoutContainer, Quality::high, 256},
        {"no container, medium", flacWithoutContainer, Quality::medium, 192},
        {"no container, low", flacWithoutContainer, Quality::low, 128},
        {"no format at all", std::nullopt, Quality::original, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so the request counts below cover one plan only.
        Client client;
        const Track track = trackWith(c.format);
        const PlaybackPlan plan = run(client.server.playbackPlan(track, c.quality));
        EXPECT_EQ(plan.item, track.id());
        EXPECT_EQ(plan.stored, c.format);
        ASSERT_NE(plan.source, nullptr);
        // A transcode plan sends nothing, so there may be no last request to read; an empty one
        // stands in and is checked only in the stored branch.
        const HttpRequest sent = client.loader->requests().empty() ? HttpRequest{} : client.loader->lastRequest();
        if (c.kbps) {
            EXPECT_EQ(plan.method, PlayMethod::transcode);
            // The table holds kilobits and the format holds bits per second: 192 becomes 192000.
            // Depth and sample rate stay unset in the delivered format.
            EXPECT_EQ(plan.delivered,
                      AudioFormat::make("aac", "mp4", std::nullopt, std::nullopt, *c.kbps * 1000, false));
            EXPECT_FALSE(plan.delivered.isLossless);
            auto *source = dynamic_cast<JellyfinTranscodeSource *>(plan.source.get());
            ASSERT_NE(source, nullptr);
            EXPECT_TRUE(client.loader->requests().empty()) << "a transcode sends nothing before it is read";
            // The session ID differs on each run, so the expected query takes it from the plan.
            // This also checks that the stream request and the later reports carry the same ID.
            Query expected{{"userId", userID}, {"deviceId", "device-1"}, {"playSessionId", plan.sessionID}};
            const Query transcoding = transcodeItems(std::to_string(*c.kbps * 1000));
            expected.insert(expected.end(), transcoding.begin(), transcoding.end());
            // base() is the request the source would send, so it can be checked without reading
            // the stream.
            EXPECT_EQ(RecordingHttpLoader::queryOf(source->base()), expected);
            EXPECT_EQ(RecordingHttpLoader::headerOf(source->base(), "Accept"), "*/*");
        } else {
            EXPECT_EQ(plan.method, PlayMethod::asStored);
            // Reading c.format is valid here because each case without kbps has a format.
            EXPECT_EQ(plan.delivered, *c.format);
            auto *source = dynamic_cast<JellyfinStaticSource *>(plan.source.get());
            ASSERT_NE(source, nullptr);
            // Comes from "bytes 0-0/5000" in the handler's reply, not from the track or the size
            // of the body.
            EXPECT_EQ(source->length(), 5000);
            EXPECT_EQ(source->containerHint(), c.format->container);
            // A slow server is waited for as long as any request waits (not a shorter bound of its own).
            EXPECT_EQ(source->base().idleTimeout, std::chrono::milliseconds(60000));
            // The single request is the length probe. It uses the same universal URL as playback
            // and asks for the first byte alone.
            ASSERT_EQ(client.loader->requests().size(), 1u);
            EXPECT_EQ(client.lastPath(), "/jf/Audio/a1b2c3/universal");
            EXPECT_EQ(client.lastQuery(), (Query{{"userId", userID},
                                                 {"deviceId", "device-1"},
                                                 {"playSessionId", plan.sessionID},
                                                 {"container", *c.format->container}}));
            EXPECT_EQ(RecordingHttpLoader::headerOf(sent, "Range"), "bytes=0-0");
            EXPECT_EQ(RecordingHttpLoader::headerOf(sent, "Accept"), "*/*");
            EXPECT_EQ(sent.idleTimeout, std::chrono::milliseconds(60000)) << "the length probe";
        }
    }
}

// Low quality of a lossless track is a transcode, so neither plan needs a probe. The ID is a UUID
// in its 36-character text form, upper case, whose first group of eight digits ends at the dash at
// index 8.
TEST(JellyfinPlaybackPlan, everyPlanHasItsOwnSessionID)
{
    Client client;
    const PlaybackPlan first = run(client.server.playbackPlan(trackWith(flac), Quality::low));
    const PlaybackPlan second = run(client.server.playbackPlan(trackWith(flac), Quality::low));
    EXPECT_NE(first.sessionID, second.sessionID);
    // Stops the test on a wrong length, since reading index 8 of a shorter string would be out of
    // bounds.
    ASSERT_EQ(first.sessionID.size(), 36u);
    EXPECT_EQ(first.sessionID, QString::fromStdString(first.sessionID).toUpper().toStdString());
    EXPECT_EQ(first.sessionID[8], '-');
}

// The two long rows fit 10 seconds plus 40 ms for each second of the track: 600 gives 10000 +
// 24000 = 34000, and 1000 gives 50000. For 100 that would be 14000, so the lower limit of 30000
// applies. A missing, negative or NaN duration gets the limit too.
TEST(JellyfinPlaybackPlan, transcodeTimeOutGrowsWithTheTrack)
{
    struct Case {
        std::optional<double> duration;
        int64_t milliseconds;
    } cases[] = {{600, 34000}, {100, 30000}, {std::nullopt, 30000}, {-50, 30000}, {std::nan(""), 30000}, {1000, 50000}};
    for (const Case &c : cases) {
        Client client;
        // A track without a format is always transcoded, so the cast below holds for each row.
        const PlaybackPlan plan = run(client.server.playbackPlan(trackWith(std::nullopt, c.duration), Quality::high));
        auto *source = dynamic_cast<JellyfinTranscodeSource *>(plan.source.get());
        ASSERT_NE(source, nullptr);
        // The -1 merely marks a missing duration in the failure message.
        EXPECT_EQ(source->base().idleTimeout.count(), c.milliseconds) << c.duration.value_or(-1);
    }
}

// Lossless at original quality is the case that needs the length probe, so a failed probe fails
// the whole plan instead of falling back to a transcode.
TEST(JellyfinPlaybackPlan, failsWithoutUserOrWhenTheProbeFails)
{
    Client client;
    EXPECT_EQ(failureOf(client.signedOut.playbackPlan(trackWith(flac), Quality::original)),
              ServerError::Kind::unauthorized);
    EXPECT_EQ(failureOf(client.signedOut.downloadRequest(trackWith(flac), Quality::original, PlaybackDevice::phone)),
              ServerError::Kind::unauthorized);
    // The user is checked before anything is sent; otherwise the probe would be recorded here.
    EXPECT_TRUE(client.loader->requests().empty());

    client.loader->answer(404);
    EXPECT_EQ(failureOf(client.server.playbackPlan(trackWith(flac), Quality::original)), ServerError::Kind::notFound);
    // A transport failure has no status code. It reaches the caller as the same unreachable case
    // that a 500 gives elsewhere in these tests.
    client.loader->fail(HttpTransportError::Kind::timedOut);
    EXPECT_EQ(failureOf(client.server.playbackPlan(trackWith(flac), Quality::original)),
              ServerError::Kind::unreachable);
}

// Unlike a playback plan, a stored download needs no length probe, so building either request
// leaves the loader untouched.
TEST(JellyfinDownloadRequest, hasNoSessionAndNamesTheDeliveredContainer)
{
    Client client;
    const DownloadRequest stored =
        run(client.server.downloadRequest(trackWith(flac), Quality::original, PlaybackDevice::phone));
    // The same items as a stored playback request, minus playSessionId.
    EXPECT_EQ(RecordingHttpLoader::queryOf(stored.request),
              (Query{{"userId", userID}, {"deviceId", "device-1"}, {"container", "flac"}}));
    EXPECT_EQ(stored.containerHint, "flac");
    EXPECT_EQ(stored.delivered, flac);
    EXPECT_EQ(stored.request.idleTimeout, std::chrono::milliseconds(60000));
    // The request holds the user and device IDs, so the printable form hides all of it.
    EXPECT_EQ(stored.description(), "DownloadRequest(<redacted>)");

    // The device decides here: the same track and quality that a phone gets as stored FLAC become
    // 256 kbps AAC in mp4 for a watch.
    const DownloadRequest watch =
        run(client.server.downloadRequest(trackWith(flac), Quality::original, PlaybackDevice::watch));
    Query expected{{"userId", userID}, {"deviceId", "device-1"}};
    const Query transcoding = transcodeItems("256000");
    expected.insert(expected.end(), transcoding.begin(), transcoding.end());
    EXPECT_EQ(RecordingHttpLoader::queryOf(watch.request), expected);
    EXPECT_EQ(watch.containerHint, "mp4");
    EXPECT_EQ(watch.delivered.codec, "aac");
    EXPECT_TRUE(client.loader->requests().empty()) << "a download request sends nothing";
}

// A tick is 100 ns, so a second has 10,000,000. 12.34567891 s is 123456789.1 ticks and is sent as
// 123456789; 181.00000005 s is 1810000000.5 and is sent as 1810000001. The bodies are compared as
// text, so the order of the keys counts as well.
TEST(JellyfinSessionReports, sendTheirBodiesByteForByte)
{
    struct Case {
        const char *name;
        int kind; // 0 start, 1 progress, 2 stopped
        PlayMethod method;
        double position;
        bool paused;
        const char *path;
        const char *body;
    } cases[] = {
        {"start at 0", 0, PlayMethod::asStored, 0, false, "/jf/Sessions/Playing",
         R"({"ItemId":"a1b2c3","PlaySessionId":"5C1F0F4E-2D1A-4B7E-9E0B-6A1D2C3B4A59","PositionTicks":0,"PlayMethod":"DirectPlay","CanSeek":true,"IsPaused":false})"},
        {"progress, paused, rounded ticks", 1, PlayMethod::transcode, 12.34567891, true,
         "/jf/Sessions/Playing/Progress",
         R"({"ItemId":"a1b2c3","PlaySessionId":"5C1F0F4E-2D1A-4B7E-9E0B-6A1D2C3B4A59","PositionTicks":123456789,"PlayMethod":"Transcode","CanSeek":true,"IsPaused":true})"},
        {"progress before the start counts as 0", 1, PlayMethod::asStored, -3, false, "/jf/Sessions/Playing/Progress",
         R"({"ItemId":"a1b2c3","PlaySessionId":"5C1F0F4E-2D1A-4B7E-9E0B-6A1D2C3B4A59","PositionTicks":0,"PlayMethod":"DirectPlay","CanSeek":true,"IsPaused":false})"},
        {"stopped", 2, PlayMethod::transcode, 181.00000005, false, "/jf/Sessions/Playing/Stopped",
         R"({"ItemId":"a1b2c3","PlaySessionId":"5C1F0F4E-2D1A-4B7E-9E0B-6A1D2C3B4A59","PositionTicks":1810000001,"PlayMethod":"Transcode","CanSeek":true,"IsPaused":false})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        // The reply is a bare 204, so a report must succeed without a body to parse.
        client.loader->answer(204);
        const PlaybackPlan plan = planOf(c.method);
        // Only progress takes the paused flag; start and stopped are expected to send IsPaused
        // false.
        if (c.kind == 0)
            run(client.server.reportPlaybackStart(plan, c.position));
        else if (c.kind == 1)
            run(client.server.reportPlaybackProgress(plan, c.position, c.paused));
        else
            run(client.server.reportPlaybackStopped(plan, c.position));
        const HttpRequest sent = client.loader->lastRequest();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(client.lastPath(), c.path);
        EXPECT_FALSE(sent.url.hasQuery());
        EXPECT_EQ(sent.body.value_or("<none>").toStdString(), c.body);
        EXPECT_EQ(RecordingHttpLoader::headerOf(sent, "Content-Type"), "application/json");
    }
}

// Half a tick, 0.00000005 s, rounds to 1, while 0.4 of a tick rounds to 0. NaN and infinity need
// their own handling, because converting a double that does not fit to int64_t is undefined in
// C++: NaN becomes 0 and infinity the largest value.
TEST(JellyfinSessionReports, ticksRoundHalvesAwayAndNeverGoNegative)
{
    EXPECT_EQ(jellyfin::positionTicks(0.00000005), 1);
    EXPECT_EQ(jellyfin::positionTicks(0.00000004), 0);
    EXPECT_EQ(jellyfin::positionTicks(std::nan("")), 0);
    EXPECT_EQ(jellyfin::positionTicks(-0.5), 0);
    EXPECT_EQ(jellyfin::positionTicks(std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::max());
}

// The client does not swallow a failed report; whether it may be ignored is up to the caller.
// Without a user nothing is sent.
TEST(JellyfinSessionReports, failuresReachTheCaller)
{
    Client client;
    EXPECT_EQ(failureOf(client.signedOut.reportPlaybackStart(planOf(PlayMethod::asStored), 1)),
              ServerError::Kind::unauthorized);
    EXPECT_TRUE(client.loader->requests().empty());
    client.loader->answer(500);
    EXPECT_EQ(failureOf(client.server.reportPlaybackStopped(planOf(PlayMethod::asStored), 1)),
              ServerError::Kind::unreachable);
    client.loader->answer(401);
    EXPECT_EQ(failureOf(client.server.reportPlaybackProgress(planOf(PlayMethod::asStored), 1, false)),
              ServerError::Kind::unauthorized);
}

// A date that is missing or empty means never played and gives none, but a body that is not a JSON
// object is an error.
TEST(JellyfinUserData, readsTheLastPlayedDateAndMarksPlaysInTheQuery)
{
    Client client;
    client.loader->answer(200, R"({"LastPlayedDate":"2024-03-05T18:20:00.1234567Z","PlayCount":3,"IsFavorite":false})");
    const std::optional<Date> played = run(client.server.lastPlayedDate(ItemID::jellyfin("a1b2c3")));
    ASSERT_TRUE(played);
    // The seven fraction digits are kept. The tolerance is needed because doubles of this size are
    // about 2.4e-7 apart.
    EXPECT_NEAR(played->unixSeconds(), 1709662800.1234567, 1e-6);
    EXPECT_EQ(client.lastPath(), "/jf/UserItems/a1b2c3/UserData");
    EXPECT_EQ(client.lastQuery(), (Query{{"userId", userID}}));

    client.loader->answer(200, R"({"PlayCount":0})");
    EXPECT_EQ(run(client.server.lastPlayedDate(ItemID::jellyfin("a1b2c3"))), std::nullopt);
    client.loader->answer(200, R"({"LastPlayedDate":""})");
    EXPECT_EQ(run(client.server.lastPlayedDate(ItemID::jellyfin("a1b2c3"))), std::nullopt);
    client.loader->answer(200, R"([1,2])");
    EXPECT_EQ(failureOf(client.server.lastPlayedDate(ItemID::jellyfin("a1b2c3"))), ServerError::Kind::other);

    client.loader->answer(204);
    // The extra 0.75 s checks that the fraction is cut off, not rounded up: the query says
    // 18:20:00Z, not 18:20:01Z.
    run(client.server.markPlayed(ItemID::jellyfin("a1b2c3"), Date::fromUnixSeconds(1709662800.75)));
    const HttpRequest sent = client.loader->lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(client.lastPath(), "/jf/UserPlayedItems/a1b2c3");
    EXPECT_EQ(client.lastQuery(), (Query{{"userId", userID}, {"datePlayed", "2024-03-05T18:20:00Z"}}));
    EXPECT_FALSE(sent.body);

    // Counted before the two failing calls, to show that a NaN date and a missing user are both
    // refused before a request goes out.
    const std::size_t before = client.loader->requests().size();
    EXPECT_EQ(failureOf(client.server.markPlayed(ItemID::jellyfin("a1b2c3"), Date{std::nan("")})),
              ServerError::Kind::other);
    EXPECT_EQ(failureOf(client.signedOut.lastPlayedDate(ItemID::jellyfin("a1b2c3"))), ServerError::Kind::unauthorized);
    EXPECT_EQ(client.loader->requests().size(), before);
}

// Four seeds put their ID in the path. A genre goes to a fixed path with its ID as a query item
// between limit and fields, and the space in "g 1" must survive there.
TEST(JellyfinInstantMix, asksTheSeedsEndpointWithItsItemsInOrder)
{
    struct Case {
        MixSeed seed;
        const char *path;
        Query query;
    } cases[] = {
        {MixSeed::track(ItemID::jellyfin("t1")),
         "/jf/Songs/t1/InstantMix",
         {{"userId", userID}, {"limit", "50"}, {"fields", "MediaSources"}, {"enableUserData", "true"}}},
        {MixSeed::album(ItemID::jellyfin("al1")),
         "/jf/Albums/al1/InstantMix",
         {{"userId", userID}, {"limit", "50"}, {"fields", "MediaSources"}, {"enableUserData", "true"}}},
        {MixSeed::artist(ItemID::jellyfin("ar1")),
         "/jf/Artists/ar1/InstantMix",
         {{"userId", userID}, {"limit", "50"}, {"fields", "MediaSources"}, {"enableUserData", "true"}}},
        {MixSeed::playlist(ItemID::jellyfin("p1")),
         "/jf/Playlists/p1/InstantMix",
         {{"userId", userID}, {"limit", "50"}, {"fields", "MediaSources"}, {"enableUserData", "true"}}},
        {MixSeed::genre(ItemID::jellyfin("g 1")),
         "/jf/MusicGenres/InstantMix",
         {{"userId", userID}, {"limit", "50"}, {"id", "g 1"}, {"fields", "MediaSources"}, {"enableUserData", "true"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        Client client;
        client.loader->answer(
            200, R"({"Items":[{"Id":"x1","Name":"One","Type":"Audio"},{"Name":"no id"},{"Id":"x2","Name":"Two"}]})");
        // Sent first, so the good answer below also shows that a failed call leaves the server
        // usable.
        EXPECT_EQ(failureOf(client.server.instantMix(c.seed, 50)), ServerError::Kind::other)
            << "an item without an id fails the whole answer";
        client.loader->answer(200, R"({"Items":[{"Id":"x1","Name":"One","Type":"Audio"},{"Id":"x2","Name":"Two"}]})");
        // The second item has no Type and is still accepted as a track; of the two, only a missing
        // Id is fatal.
        const std::vector<Track> mix = run(client.server.instantMix(c.seed, 50));
        ASSERT_EQ(mix.size(), 2u);
        EXPECT_EQ(mix[0].id(), ItemID::jellyfin("x1"));
        EXPECT_EQ(client.lastPath(), c.path);
        EXPECT_EQ(client.lastQuery(), c.query);
    }
}

// Start is in ticks, so 123400000 becomes 12.34 s. A line without Text is dropped even when it has
// a Start; kept text is not trimmed. If all lines are blank, counting tabs and no-break spaces as
// blank but not line breaks, the result is none. A 404 also means none, while other failures are
// thrown.
TEST(JellyfinLyrics, keepsLinesWithTextAndTellsNoLyricsApart)
{
    struct Case {
        const char *name;
        int status;
        const char *body;
        std::optional<Lyrics> lyrics; // or
        std::optional<ServerError::Kind> error;
    } cases[] = {
        {"timed lines in seconds",
         200,
         R"({"Lyrics":[{"Text":"Hello","Start":123400000},{"Text":"world"}]})",
         Lyrics{{{"Hello", 12.34}, {"world", std::nullopt}}},
         {}},
        {"a line without text is dropped, an empty one kept",
         200,
         R"({"Lyrics":[{"Start":10},{"Text":"","Start":20000000},{"Text":" la "}]})",
         Lyrics{{{"", 2.0}, {" la ", std::nullopt}}},
         {}},
        {"only blanks and tabs give none",
         200,
         "{\"Lyrics\":[{\"Text\":\" \\t \"},{\"Text\":\"\\u00a0\"},{\"Text\":\"\"}]}",
         std::nullopt,
         {}},
        {"a line break counts as text", 200, R"({"Lyrics":[{"Text":"\n"}]})", Lyrics{{{"\n", std::nullopt}}}, {}},
        {"no lyrics list gives none", 200, R"({"Metadata":{}})", std::nullopt, {}},
        {"404 means no lyrics", 404, "", std::nullopt, {}},
        {"500 is unreachable", 500, "", std::nullopt, ServerError::Kind::unreachable},
        {"401 is unauthorized", 401, "", std::nullopt, ServerError::Kind::unauthorized},
        {"an unreadable body is other", 200, R"({"Lyrics":"no"})", std::nullopt, ServerError::Kind::other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        client.loader->answer(c.status, c.body);
        // Error rows end here, so the path check below runs only for answers that gave lyrics or
        // none.
        if (c.error) {
            EXPECT_EQ(failureOf(client.server.lyrics(ItemID::jellyfin("t1"))), c.error);
            continue;
        }
        EXPECT_EQ(run(client.server.lyrics(ItemID::jellyfin("t1"))), c.lyrics);
        EXPECT_EQ(client.lastPath(), "/jf/Audio/t1/Lyrics");
        EXPECT_FALSE(client.loader->lastRequest().url.hasQuery());
    }
}

// The server's answer holds just the new ID. Name, count and duration are built from the
// arguments, and the artwork and creation date stay empty.
TEST(JellyfinCreatePlaylist, sendsTheBodyAndCountsWhatWasSent)
{
    Client client;
    client.loader->answer(200, R"({"Id":"pl9"})");
    std::vector<Track> tracks{trackWith(flac, 200), trackWith(flac, 100), trackWith(flac, std::nullopt)};
    // Leaves the first and third track with the same ID. Both must be sent and counted, so
    // duplicates are not merged.
    tracks[1].setID(ItemID::jellyfin("b2"));
    const Playlist made = run(client.server.createPlaylist("Road \"trip\"", tracks));
    EXPECT_EQ(made.id, ItemID::jellyfin("pl9"));
    EXPECT_EQ(made.name, "Road \"trip\"");
    EXPECT_EQ(made.trackCount, 3);
    // The sum of the known durations, 200 + 100; the track without one adds nothing and does not
    // make the total unknown.
    EXPECT_EQ(made.duration, 300.0);
    EXPECT_EQ(made.artwork, std::nullopt);
    EXPECT_EQ(made.dateCreated, std::nullopt);
    const HttpRequest sent = client.loader->lastRequest();
    EXPECT_EQ(client.lastPath(), "/jf/Playlists");
    // The quotes in the name must be escaped in the JSON. The user goes in the body here, unlike
    // the requests that carry it in the query.
    EXPECT_EQ(sent.body.value_or("").toStdString(),
              R"({"Name":"Road \"trip\"","Ids":["a1b2c3","b2","a1b2c3"],"UserId":")" + userID +
                  R"(","MediaType":"Audio"})");

    // No new answer is set, so this call relies on the pl9 one staying in force. With no tracks
    // the duration is none, not 0.
    const Playlist empty = run(client.server.createPlaylist("Empty", {}));
    EXPECT_EQ(empty.trackCount, 0);
    EXPECT_EQ(empty.duration, std::nullopt);

    // Without an ID the new playlist could not be addressed, so a 200 answer still counts as a
    // failure.
    client.loader->answer(200, R"({"Name":"no id"})");
    EXPECT_EQ(failureOf(client.server.createPlaylist("X", {})), ServerError::Kind::other);
    // A 403 maps to the same case as a 401.
    client.loader->answer(403);
    EXPECT_EQ(failureOf(client.server.createPlaylist("X", {})), ServerError::Kind::unauthorized);
}
