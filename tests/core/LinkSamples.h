/*
 * Builds fixed tracks, states and a hand-off, and checks values against stored JSON. The builders
 * return a new value on each call, so a test can change its copy without affecting another. They
 * share the device ID and the three tokens, which tie queue entries, current token and put-back
 * order together. Tests compute expected numbers from these values, and the fixtures hold them
 * too, so a changed sample has to be followed in both places.
 */
#pragma once
// Sample values of the play-on messages, shared by the link tests and pinned by the golden fixtures in
// tests/fixtures/json/link/.
#include "OstrelCore/link/PlayerCommand.h"
#include "OstrelCore/link/PlayerState.h"
#include "OstrelCore/link/QueueHandoff.h"
#include "OstrelCore/link/RemoteEntry.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <string>

namespace ostrel::linksamples {

// QUuid::fromString gives a null QUuid for text it can't parse and reports nothing, so a typo in a
// constant below would go unnoticed here.
inline QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

inline const QUuid deviceID = uuid("6F9619FF-8B86-4D11-B42D-00C04FC964FF");
inline const QUuid tokenA = uuid("A0000000-0000-4000-8000-00000000000A");
inline const QUuid tokenB = uuid("B0000000-0000-4000-8000-00000000000B");
// fullState uses this token only in its autoplay preview, which makes it the token to use for
// "known, but not in the queue".
inline const QUuid tokenC = uuid("C0000000-0000-4000-8000-00000000000C");

// Every field set.
inline Track fullTrack()
{
    Track t;
    t.setID(ItemID::jellyfin("5e1f0c2a9b7d4e3f8a6c1b2d3e4f5a6b"));
    t.setTitle("Blue Train");
    t.setAlbumID(ItemID::jellyfin("album-1"));
    t.setAlbumTitle("Blue Train");
    t.setArtist("John Coltrane");
    t.setArtistID(ItemID::jellyfin("artist-1"));
    t.setDiscNumber(1);
    t.setIndexNumber(1);
    // The fractional numbers in these samples, such as 643.5 and -6.25, are exact in binary, so
    // they can be compared with == after a trip through JSON.
    t.setDuration(643.5);
    t.setGainDB(-6.25);
    t.setFormat(AudioFormat{"flac", "flac", 24, 96000, 2900000, true});
    t.setArtwork(Artwork{ItemID::jellyfin("album-1"), "c0ffee"});
    t.setLastPlayed(Date{787104000.25});
    t.setPlayCount(12);
    t.setYear(1957);
    t.setGenres(std::vector<std::string>{"Jazz", "Hard Bop"});
    t.setPrimaryArtist("John Coltrane");
    t.setIsFavourite(true);
    return t;
}

// Only the required fields.
inline Track plainTrack(const char *id, const char *title, std::optional<double> duration = std::nullopt)
{
    Track t;
    t.setID(ItemID::jellyfin(id));
    t.setTitle(title);
    t.setDuration(duration);
    return t;
}

inline PlayContext albumContext()
{
    PlayContext c;
    c.title = "Blue Train";
    c.subject = HistorySubject::album(ItemID::jellyfin("album-1"));
    c.subtitle = "John Coltrane";
    c.artwork = Artwork{ItemID::jellyfin("album-1"), "c0ffee"};
    return c;
}

inline PlayerState fullState()
{
    // sentAt is 0.625 s later than elapsedAt, so code that mixes the two up gives different
    // results. The put-back order is the reverse of the queue, so it can't pass for the queue's
    // own order. The escaped bytes in the player name are a UTF-8 dash, which takes non-ASCII text
    // through the JSON.
    return PlayerState{
        .version = 1,
        .deviceID = deviceID,
        .queue = std::vector<RemoteEntry>{{tokenA, fullTrack()}, {tokenB, plainTrack("t-2", "Moment's Notice", 550)}},
        .queueRevision = 42,
        .currentToken = tokenA,
        .context = albumContext(),
        .autoplayPreview = {{tokenC, plainTrack("t-3", "Locomotion")}},
        .elapsed = 12.5,
        .elapsedAt = Date{787104100.5},
        .isPlaying = true,
        .shuffle = true,
        .putBackOrder = std::vector<QUuid>{tokenB, tokenA},
        .repeatMode = RepeatMode::all,
        .isFavourite = true,
        .delivered = AudioFormat{"aac", "mp4", std::nullopt, 44100, 256000, false},
        .playerName = "Kitchen \xe2\x80\x94 Pi",
        .speakerMode = true,
        .sentAt = Date{787104101.125},
    };
}

// Every optional field absent, an empty autoplay preview.
inline PlayerState minimalState()
{
    // Without a token and a queue this state can't produce a hand-off.
    return PlayerState{
        .version = 1,
        .deviceID = deviceID,
        .queue = std::nullopt,
        .queueRevision = 7,
        .currentToken = std::nullopt,
        .context = std::nullopt,
        .autoplayPreview = {},
        .elapsed = 0,
        .elapsedAt = Date{787104000},
        .isPlaying = false,
        .shuffle = false,
        .putBackOrder = std::nullopt,
        .repeatMode = RepeatMode::off,
        .isFavourite = false,
        .delivered = std::nullopt,
        .playerName = "Study",
        .speakerMode = false,
        .sentAt = Date{787104000},
    };
}

inline QueueHandoff sampleHandoff()
{
    return QueueHandoff{
        .entries = {{tokenA, plainTrack("t-1", "Blue Train", 643.5)}, {tokenB, plainTrack("t-2", "Moment's Notice")}},
        .currentIndex = 1,
        .position = 31.75,
        .isPlaying = true,
        .context = albumContext(),
        .shuffle = false,
        .putBackOrder = std::nullopt,
        .repeatMode = RepeatMode::one,
        .currentCounted = true,
    };
}

// Compares value with a golden fixture both ways: writing gives the fixture's JSON (member order aside)
// and reading the fixture gives the value. OSTREL_WRITE_GOLDEN=1 rewrites the fixture from the value.
template <typename T>
void expectGolden(const T &value, const char *fixture)
{
    SCOPED_TRACE(fixture);
    const QString relative = QStringLiteral("json/link/") + QLatin1StringView(fixture);
    // Only the presence of the variable is tested, so setting it to 0 also rewrites the fixture.
    if (std::getenv("OSTREL_WRITE_GOLDEN")) {
        // The block's end destroys the file object, which flushes and closes it. The read below
        // depends on that, so the file must not be moved to an outer scope.
        QFile file(test::fixturePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(toJson(value).dump(2) + "\n"));
    }
    const std::string text = test::readFixture(relative).toStdString();
    // Stops before an empty text reaches the parser. ASSERT leaves only this function, which must
    // therefore return void; the calling test goes on.
    ASSERT_FALSE(text.empty());
    // Compares parsed values, so indentation and the final line break don't matter. After a
    // rewrite this checks the text just written.
    EXPECT_EQ(toJson(value), Json::parse(text)) << encodeJson(value);
    EXPECT_EQ(decodeJson<T>(text), value);
}

} // namespace ostrel::linksamples
