// Settings keys, remote settings and playback settings over an in-memory settings store.
#include "OstrelCore/link/RemoteSettings.h"
#include "OstrelCore/playback/PlaybackSettings.h"
#include "OstrelCore/settings/AppGroup.h"
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"

#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace ostrel;

namespace {

TEST(SettingsKeyTest, rawValuesAreTheCaseNamesAndMatchExactly)
{
    const auto keys = allCases<SettingsKey>();
    EXPECT_EQ(keys.size(), 34u);
    std::set<std::string_view> texts;
    for (const SettingsKey key : keys) {
        texts.insert(settingsKey(key));
        EXPECT_EQ(fromRawValue<SettingsKey>(settingsKey(key)), key);
    }
    EXPECT_EQ(texts.size(), 34u);
    EXPECT_EQ(settingsKey(SettingsKey::streamQualityWiFi), "streamQualityWiFi");
    EXPECT_EQ(settingsKey(SettingsKey::remoteServerIDs), "remoteServerIDs");
    EXPECT_EQ(keys.front(), SettingsKey::lastServerAddress);
    EXPECT_EQ(keys.back(), SettingsKey::remoteServerIDs);
    EXPECT_EQ(fromRawValue<SettingsKey>("FadeSeconds"), std::nullopt);
    EXPECT_EQ(fromRawValue<SettingsKey>("fadeseconds"), std::nullopt);
    EXPECT_EQ(AppGroup::identifier, "group.dev.tolvane.ostrel");
}

TEST(RemoteSettingsTest, emptyStoreLoadsAsNotOffered)
{
    MemorySettingsStore store;
    EXPECT_EQ(RemoteSettings::load(store), RemoteSettings{});
    EXPECT_FALSE(RemoteSettings::load(store).isSpeakerActive());
}

TEST(RemoteSettingsTest, saveWritesAllThreeKeysAndRemovesAnAbsentName)
{
    MemorySettingsStore store;
    const RemoteSettings offered{true, "  Kitchen \n", true};
    offered.save(store);
    EXPECT_EQ(store.stringValue("remotePlayerName"), "  Kitchen \n"); // stored as typed
    EXPECT_EQ(RemoteSettings::load(store), offered);
    EXPECT_EQ(RemoteSettings::load(store).playerName("Computer"), "Kitchen");
    EXPECT_TRUE(RemoteSettings::load(store).isSpeakerActive());

    RemoteSettings{false, std::nullopt, true}.save(store);
    EXPECT_FALSE(store.contains("remotePlayerName"));
    EXPECT_EQ(store.boolValue("remoteAvailable"), false);
    EXPECT_FALSE(RemoteSettings::load(store).isSpeakerActive()); // speaker mode needs the offer
}

TEST(RemoteSettingsTest, playerNameFallsBackWhenNothingIsLeftAfterTrimming)
{
    struct Case {
        std::optional<std::string> name;
        const char *expected;
    };
    const Case cases[] = {
        {std::nullopt, "Computer"},     {"", "Computer"}, {"   \t\n", "Computer"}, {" Den ", "Den"},
        {"Living room", "Living room"},
    };
    for (const Case &c : cases)
        EXPECT_EQ((RemoteSettings{true, c.name, false}).playerName("Computer"), c.expected);
}

TEST(RemoteSettingsTest, wrongKindsReadAsMissing)
{
    MemorySettingsStore store;
    store.setString("remoteAvailable", "true");
    store.setInt("remoteSpeakerMode", 1);
    store.setInt("remotePlayerName", 5);
    EXPECT_EQ(RemoteSettings::load(store), RemoteSettings{});
}

TEST(RemoteSettingsTest, deviceIdIsMadeOnceAndAnUnreadableOneIsReplaced)
{
    MemorySettingsStore store;
    const QUuid first = RemoteSettings::deviceID(store);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(RemoteSettings::deviceID(store), first);
    const std::string stored = *store.stringValue("remoteDeviceID");
    EXPECT_EQ(stored, first.toString(QUuid::WithoutBraces).toUpper().toStdString());

    store.setString("remoteDeviceID", "not a uuid");
    const QUuid replaced = RemoteSettings::deviceID(store);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(RemoteSettings::deviceID(store), replaced);

    store.setString("remoteDeviceID", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"); // lower case reads too
    EXPECT_EQ(RemoteSettings::deviceID(store),
              QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")));
}

TEST(RemoteSettingsTest, serverIdsKeepEveryAccount)
{
    MemorySettingsStore store;
    EXPECT_TRUE(RemoteSettings::serverIDs(store).empty());
    RemoteSettings::setServerID(store, "server-a", "https://a.example#u1");
    RemoteSettings::setServerID(store, "server-b", "https://b.example#u2");
    RemoteSettings::setServerID(store, "server-a2", "https://a.example#u1");
    const std::map<std::string, std::string> expected{{"https://a.example#u1", "server-a2"},
                                                      {"https://b.example#u2", "server-b"}};
    EXPECT_EQ(RemoteSettings::serverIDs(store), expected);
    EXPECT_EQ(RemoteSettings::serverID(store, "https://b.example#u2"), "server-b");
    EXPECT_EQ(RemoteSettings::serverID(store, "https://c.example#u3"), std::nullopt);
    // stored as JSON bytes
    EXPECT_TRUE(store.bytesValue("remoteServerIDs").has_value());
}

TEST(RemoteSettingsTest, storedServerIdMapReads)
{
    MemorySettingsStore store;
    store.setBytes("remoteServerIDs", test::readFixture("json/remote-server-ids.json"));
    EXPECT_EQ(RemoteSettings::serverID(store, "http://nas.local:8096#0a1b2c"), "0123456789abcdef0123456789abcdef");
    RemoteSettings::setServerID(store, "new", "https://other.example#u9");
    const std::map<std::string, std::string> ids = RemoteSettings::serverIDs(store);
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.at("https://music.example.net:8920/jellyfin#4c2f9e"), "f0c4a1d2b3e54f6789a0b1c2d3e4f5a6");
    // written back as one JSON object of texts
    const QByteArray written = *store.bytesValue("remoteServerIDs");
    const Json json = Json::parse(std::string_view(written.constData(), static_cast<std::size_t>(written.size())));
    EXPECT_TRUE(json.is_object());
    EXPECT_EQ(json.at("https://other.example#u9"), "new");
}

TEST(RemoteSettingsTest, aCorruptServerIdMapReadsEmptyAndIsReplaced)
{
    const QByteArray corrupt[] = {"not json", "[\"a\"]", "{\"k\": 5}", "{\"k\": null}"};
    for (const QByteArray &bytes : corrupt) {
        MemorySettingsStore store;
        store.setBytes("remoteServerIDs", bytes);
        EXPECT_TRUE(RemoteSettings::serverIDs(store).empty()) << bytes.constData();
        RemoteSettings::setServerID(store, "s", "k2");
        EXPECT_EQ(RemoteSettings::serverIDs(store), (std::map<std::string, std::string>{{"k2", "s"}}));
    }
    MemorySettingsStore textStore;
    textStore.setString("remoteServerIDs", "{\"k\": \"v\"}"); // text, not bytes
    EXPECT_TRUE(RemoteSettings::serverIDs(textStore).empty());
}

TEST(RemoteSettingsTest, anUnencodableServerIdStoresNothing)
{
    MemorySettingsStore store;
    RemoteSettings::setServerID(store, "s", "k");
    const QByteArray before = *store.bytesValue("remoteServerIDs");
    RemoteSettings::setServerID(store, std::string("\xff\xfe"), "k2"); // not UTF-8
    EXPECT_EQ(store.bytesValue("remoteServerIDs"), before);
}

TEST(PlaybackSettingsTest, emptyStoreLoadsTheDefaultsAndSavesEveryKey)
{
    MemorySettingsStore store;
    const PlaybackSettings loaded = PlaybackSettings::load(store);
    EXPECT_EQ(loaded, PlaybackSettings{});
    loaded.save(store);
    EXPECT_EQ(store.keys().size(), 10u);
    EXPECT_EQ(store.stringValue("streamQualityWiFi"), "original");
    EXPECT_EQ(store.stringValue("streamQualityCellular"), "high");
    EXPECT_EQ(store.stringValue("downloadQuality"), "original");
    EXPECT_EQ(store.doubleValue("fadeSeconds"), 6.0);
    EXPECT_EQ(store.intValue("cacheAhead"), 3);
    EXPECT_EQ(store.boolValue("downloadsOnCellular"), false);
    EXPECT_EQ(PlaybackSettings::load(store), PlaybackSettings{});
}

TEST(PlaybackSettingsTest, cacheAheadReadsOnlyTheOfferedCounts)
{
    const std::pair<int64_t, int64_t> cases[] = {
        {1, 1},
        {2, 3},
        {3, 3},
        {4, 3},
        {5, 5},
        {6, 3},
        {7, 3},
        {9, 3},
        {10, 10},
        {0, 3},
        {11, 3},
        {-1, 3},
        {std::numeric_limits<int64_t>::max(), 3},
    };
    for (const auto &[stored, read] : cases) {
        MemorySettingsStore store;
        store.setInt("cacheAhead", stored);
        EXPECT_EQ(PlaybackSettings::load(store).cacheAhead, read) << stored;
    }
    MemorySettingsStore store;
    PlaybackSettings settings;
    settings.cacheAhead = 7;
    settings.save(store);
    EXPECT_EQ(store.intValue("cacheAhead"), 7); // saved unmapped
}

TEST(PlaybackSettingsTest, storedValuesReadBackAndUnknownTextsReadAsDefaults)
{
    MemorySettingsStore store;
    store.setBool("sweetFades", false);
    store.setBool("autoplay", false);
    store.setBool("downloadsOnCellular", true);
    store.setDouble("fadeSeconds", 30.0);
    store.setString("streamQualityWiFi", "low");
    store.setString("streamQualityCellular", "High"); // not a raw text
    store.setString("downloadQuality", "lossless");   // not a raw text
    store.setString("levelling", "no");               // another kind: reads as missing
    const PlaybackSettings settings = PlaybackSettings::load(store);
    EXPECT_FALSE(settings.sweetFades);
    EXPECT_FALSE(settings.autoplay);
    EXPECT_TRUE(settings.downloadsOnCellular);
    EXPECT_EQ(settings.fadeSeconds, 30.0);
    EXPECT_EQ(settings.streamQualityWiFi, Quality::low);
    EXPECT_EQ(settings.streamQualityCellular, Quality::high);
    EXPECT_EQ(settings.downloadQuality, Quality::original);
    EXPECT_TRUE(settings.levelling);

    store.setDouble("fadeSeconds", 0.0);
    EXPECT_EQ(PlaybackSettings::load(store).fadeSeconds, 0.0);
}

TEST(PlaybackSettingsTest, qualityForEachUse)
{
    PlaybackSettings settings;
    settings.streamQualityWiFi = Quality::medium;
    settings.streamQualityCellular = Quality::low;
    settings.downloadQuality = Quality::high;
    EXPECT_EQ(settings.quality(QualityUse::streaming(NetworkKind::wifi)), Quality::medium);
    EXPECT_EQ(settings.quality(QualityUse::streaming(NetworkKind::cellular)), Quality::low);
    EXPECT_EQ(settings.quality(QualityUse::download()), Quality::high);
    EXPECT_EQ(PlaybackSettings{}.quality(QualityUse::streaming(NetworkKind::cellular)), Quality::high);
    EXPECT_NE(QualityUse::streaming(NetworkKind::wifi), QualityUse::streaming(NetworkKind::cellular));
    EXPECT_NE(QualityUse::streaming(NetworkKind::wifi), QualityUse::download());
}

} // namespace
