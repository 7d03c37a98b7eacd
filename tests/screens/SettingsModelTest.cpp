// The settings of a session: the texts its rows show, the About documents and the version text, the
// settings model over a real Player (its playback settings, home rows, icon choice), and the play-on
// settings' player name as the settings page stores it.
#include "OstrelScreens/settings/SettingsModel.h"
#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/about/AboutDocument.h"
#include "OstrelScreens/settings/SettingsText.h"
#include "OstrelScreens/watch/WatchLinking.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "tests/playback/PlayerFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Covers the wording rules for single values: how seconds are rounded, singular against plural,
// and the fixed texts of the quality and storage choices.
TEST(SettingsText, rowTextsFollowTheirRules)
{
    EXPECT_EQ(secondsText(6.5), "7 s") << "halves go away from zero";
    // This is the case that tells the rounding rule apart: rounding halves to the even number
    // would give 2 s here, and 6 s for 6.5. Just below the half, 6.49 still goes down to 6.
    EXPECT_EQ(secondsText(2.5), "3 s");
    EXPECT_EQ(secondsText(6.49), "6 s");
    EXPECT_EQ(tracksText(1), "1 track");
    EXPECT_EQ(tracksText(10), "10 tracks");
    EXPECT_EQ(qualityDetail(Quality::original), "The file as stored (lossless stays lossless)");
    EXPECT_EQ(qualityDetail(Quality::high), "AAC 256 kbps");
    EXPECT_EQ(qualityDetail(Quality::low), "AAC 128 kbps");
    EXPECT_EQ(limitTitle(StorageLimit::gb128), "128 GB");
    EXPECT_EQ(limitTitle(StorageLimit::none), "No limit");
}

TEST(SettingsText, summariesReadAsTheRowsShowThem)
{
    // The first summary rests on the defaults alone: crossfade on, 6 seconds, gapless within
    // albums. A changed default shows up here first.
    PlaybackSettings fades;
    EXPECT_EQ(sweetFadesSummary(fades), "6 s \u00b7 gapless in albums");
    fades.gaplessWithinAlbums = false;
    fades.fadeSeconds = 2.5;
    EXPECT_EQ(sweetFadesSummary(fades), "3 s \u00b7 fades in albums too");
    // The length is still 2.5 and the gapless setting still false at this point, so "Off" shows
    // that the switch is looked at before either of them.
    fades.sweetFades = false;
    EXPECT_EQ(sweetFadesSummary(fades), "Off") << "whatever the length and the gapless setting";

    HomeSettings home;
    EXPECT_EQ(homeSummary(home), "7 of 7");
    // Hiding a row lowers only the first number. The second counts all the rows there are, so it
    // stays at 7 even with nothing shown.
    for (const HomeRow row : allHomeRows)
        home.setShown(row, false);
    EXPECT_EQ(homeSummary(home), "0 of 7");

    // Sizes use decimal units: 1,234,000,000 bytes read as 1.2 GB and 12,400 as 12 kB. Zero is
    // written as 0 kB, not 0 bytes. At 999,999,999 bytes the rounding carries into the next unit,
    // giving 1 GB and not 1000 MB. Without a limit the "of" part is left out altogether.
    const struct {
        int64_t used;
        StorageLimit limit;
        const char *summary;
    } storage[] = {
        {0, StorageLimit::none, "0 kB used"},
        {0, StorageLimit::gb8, "0 kB of 8 GB used"},
        {1'234'000'000, StorageLimit::gb8, "1.2 GB of 8 GB used"},
        {512, StorageLimit::none, "512 bytes used"},
        {12'400, StorageLimit::none, "12 kB used"},
        {999'999'999, StorageLimit::gb16, "1 GB of 16 GB used"},
    };
    for (const auto &row : storage)
        EXPECT_EQ(storageSummary(row.used, row.limit), row.summary) << row.used;
}

TEST(SettingsText, theServerIsNamedByItsNameElseItsHostElseItsAddress)
{
    Account account;
    // The address has a port and a path so that the host fallback below proves that both are
    // dropped.
    account.serverURL = QUrl(QStringLiteral("https://music.example.org:8920/jf"));
    account.serverName = "Home";
    EXPECT_EQ(serverName(account), "Home");
    account.serverName.reset();
    EXPECT_EQ(serverName(account), "music.example.org");
    // This URL has a scheme but no host, so neither the name nor the host can be used and the
    // whole address is the last resort.
    account.serverURL = QUrl(QStringLiteral("file:relative"));
    EXPECT_EQ(serverName(account), "file:relative");
}

TEST(SettingsText, aRowDroppedOnAnotherTakesItsPlace)
{
    // The default order begins mixesForYou, stations, genreAndDecadeMixes; the indexes in the
    // cases count from there.
    const std::vector<HomeRow> order(allHomeRows.begin(), allHomeRows.end());
    // A move's destination is an insertion point in the list as it was before the dragged row is
    // taken out. Dragging row 0 down onto row 2 therefore gives destination 3: the row goes in
    // after the target and ends up third. Dragging row 2 up onto row 0 gives destination 0, which
    // pushes stations into third place. Refused drops give no move at all.
    const struct {
        const char *dragged;
        HomeRow target;
        std::optional<HomeRowMove> move;
        std::optional<HomeRow> nowThird;
    } cases[] = {
        {"mixesForYou", HomeRow::genreAndDecadeMixes, HomeRowMove{0, 3}, HomeRow::mixesForYou},
        {"genreAndDecadeMixes", HomeRow::mixesForYou, HomeRowMove{2, 0}, HomeRow::stations},
        {"stations", HomeRow::stations, std::nullopt, std::nullopt},    // onto itself
        {"Stations", HomeRow::mixesForYou, std::nullopt, std::nullopt}, // not a raw value
        {"", HomeRow::mixesForYou, std::nullopt, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.dragged);
        const auto move = homeRowDrop(order, row.dragged, row.target);
        EXPECT_EQ(move, row.move);
        // Applying the move checks that both functions count the destination in the same way; a
        // right pair of indexes alone would not show where the row lands.
        if (move && row.nowThird)
            EXPECT_EQ(movedRows(order, move->from, move->destination)[2], *row.nowThird);
    }
    const auto first = movedRows(order, 2, 0);
    EXPECT_EQ(first.front(), HomeRow::genreAndDecadeMixes) << "the third dragged onto the first leaves it first";
}

TEST(AboutDocuments, versionTextJoinsTheVersionAndTheBuild)
{
    // The build is put in parentheses only when a version stands before it; alone, it is the whole
    // text.
    const struct {
        const char *version;
        const char *build;
        const char *text;
    } cases[] = {{"2.0", "57", "2.0 (57)"}, {"2.0", "", "2.0"}, {"", "57", "57"}, {"", "", ""}};
    for (const auto &row : cases)
        EXPECT_EQ(versionText(row.version, row.build), row.text);
}

// Each refusal breaks one part of the rule: the wrong scheme, an empty host, no scheme at all, and
// an empty text.
TEST(AboutDocuments, onlyAnHttpsAddressWithAHostOffersTheWebPage)
{
    EXPECT_TRUE(webAddress("https://ostrel.example/privacy"));
    EXPECT_FALSE(webAddress("http://ostrel.example/privacy"));
    EXPECT_FALSE(webAddress("https:///privacy"));
    EXPECT_FALSE(webAddress("ostrel.example/privacy"));
    EXPECT_FALSE(webAddress(""));

    const AboutConfig unset;
    EXPECT_FALSE(aboutWebAddress(AboutDocument::privacy, unset));
    // The fields are, in order, the privacy address, the support address and the contact.
    const AboutConfig config{"https://ostrel.example/privacy", "http://ostrel.example/support", ""};
    EXPECT_TRUE(aboutWebAddress(AboutDocument::privacy, config));
    EXPECT_FALSE(aboutWebAddress(AboutDocument::support, config)) << "an http address shows no button";
}

TEST(AboutDocuments, blocksAreSpacedByWhatComesBefore)
{
    // Every document has to open with a paragraph, a heading and a paragraph, since the expected
    // paddings at 0, 1 and 2 rest on that pattern.
    for (const AboutDocument document : allAboutDocuments) {
        const auto blocks = aboutBlocks(document, {});
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks[0].kind, AboutBlock::Kind::paragraph);
        EXPECT_EQ(blockTopPadding(blocks, 0), 0);
        EXPECT_EQ(blockTopPadding(blocks, 1), 28) << "a heading after a paragraph";
        EXPECT_EQ(blockTopPadding(blocks, 2), 0) << "a paragraph right under a heading";
    }
    const auto support = aboutBlocks(AboutDocument::support, {});
    // "If you cannot sign in" is followed by three paragraphs in a row.
    ASSERT_EQ(support[3].text, "If you cannot sign in");
    // The first of the three sits right under its heading and gets no padding; each later one
    // follows another paragraph and gets 16.
    EXPECT_EQ(blockTopPadding(support, 4), 0);
    EXPECT_EQ(blockTopPadding(support, 5), 16);
    EXPECT_EQ(blockTopPadding(support, 6), 16);
}

TEST(AboutDocuments, theyNameOnlyWhatThisBuildDoes)
{
    for (const AboutDocument document : allAboutDocuments) {
        for (const auto &block : aboutBlocks(document, {})) {
            // The search is case-sensitive and looks at headings and paragraphs alike. "Contact"
            // belongs in the list because the configuration is empty here; with a contact address
            // that heading does appear, as checked below.
            for (const char *absent : {"Watch", "Mac", "iPhone", "Siri", "App Store", "widget", "Contact"})
                EXPECT_EQ(block.text.find(absent), std::string::npos) << absent << " in: " << block.text;
        }
    }
    const auto withContact = aboutBlocks(AboutDocument::support, {"", "", "help@ostrel.example"});
    // Stops the test before the subtraction below could wrap round on an unsigned size.
    ASSERT_GE(withContact.size(), 2u);
    EXPECT_EQ(withContact[withContact.size() - 2].text, "Contact");
    EXPECT_EQ(withContact.back().text, "help@ostrel.example");

    const auto privacy = aboutBlocks(AboutDocument::privacy, {});
    // Finds the heading by its text so that the paragraph under it can be read as the next block,
    // wherever the section stands in the document.
    const auto updates =
        std::find_if(privacy.begin(), privacy.end(), [](const AboutBlock &b) { return b.text == "Updates"; });
    ASSERT_NE(updates, privacy.end());
    EXPECT_NE(std::next(updates)->text.find("system\u2019s packages"), std::string::npos);
    EXPECT_NE(privacy[2].text.find("It talks to no other server."), std::string::npos)
        << "no web page to open without the addresses";
}

// A watch link whose pairing the test sets; it counts the syncs asked of it.
class TestWatchLink : public WatchLinking {
public:
    // Drives both isPaired() and isWatchAppInstalled(), so a paired watch here always has the app
    // too.
    bool paired = false;
    int syncs = 0;
    std::optional<WatchStatus> status() const override { return std::nullopt; }
    bool isWatchAppInstalled() const override { return paired; }
    bool isPaired() const override { return paired; }
    int64_t accountGeneration() const override { return 0; }
    void sync() override { ++syncs; }
    void playlistsChanged() override {}
};

// Builds the settings model over the real player of the base fixture and a watch model on the test
// link. Sign-out and icon changes only reach callbacks that record them in signOuts and
// appliedIcons.
class SettingsModelTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        // The player has to exist before the model's setup below takes its raw pointer.
        makePlayer();
        account.serverURL = QUrl(QStringLiteral("http://192.168.1.20:8096"));
        account.userName = "ada";
        watch = std::make_shared<WatchPlaylistsModel>(WatchPlaylistsModel::Setup{
            .account = account, .server = server, .defaults = defaults, .link = &link, .onServerError = {}});
        // There are no downloads in this session, so everything tested here has to work with a
        // null pointer for them.
        model = std::make_unique<SettingsModel>(SettingsModel::Setup{
            .player = player.get(),
            .watch = watch,
            .downloads = nullptr,
            .account = account,
            .remote = &remote,
            .defaults = defaults,
            .signOut = [this] { ++signOuts; },
            .applyIcon = [this](AppIconChoice choice) { appliedIcons.push_back(choice); },
        });
    }

    void TearDown() override
    {
        // The model was given a raw pointer to the player, so it goes before the base fixture is
        // torn down.
        model.reset();
        PlayerFixture::TearDown();
    }

    Account account;
    // Declared before the watch model, which gets its address: members are destroyed in reverse
    // order, so the link goes last.
    TestWatchLink link;
    std::shared_ptr<WatchPlaylistsModel> watch;
    RemoteSettingsModel remote{defaults};
    std::unique_ptr<SettingsModel> model;
    int signOuts = 0;
    std::vector<AppIconChoice> appliedIcons;
};

TEST_F(SettingsModelTest, playbackSettingsAreThePlayersAndAreSavedAtOnce)
{
    QSignalSpy changed(model.get(), &SettingsModel::playbackChanged);
    model->setSweetFades(true);
    model->setFadeSeconds(9);
    EXPECT_TRUE(player->settings().sweetFades);
    EXPECT_EQ(player->settings().fadeSeconds, 9);
    // Reads the settings afresh from the store, which shows that the value was written and not
    // only kept in memory.
    EXPECT_EQ(PlaybackSettings::load(*defaults).fadeSeconds, 9) << "saved by the player";
    EXPECT_EQ(model->sweetFadesSummaryText(), QString::fromUtf8("9 s \u00b7 gapless in albums"));
    // A lower bound: each of the two setters has to notify, while further notifications are
    // allowed.
    EXPECT_GE(changed.count(), 2);

    // A change made elsewhere shows here.
    PlaybackSettings settings = player->settings();
    settings.sweetFades = false;
    player->setSettings(settings);
    EXPECT_EQ(model->sweetFadesSummaryText(), QStringLiteral("Off"));
    EXPECT_EQ(model->gaplessFootnote(),
              QStringLiteral("Every track plays without a gap while Smart crossfade is off."));
}

TEST_F(SettingsModelTest, eachQualitySettingChangesOnlyItsOwner)
{
    model->setQuality(Quality::low, QualitySetting::wifi);
    model->setQuality(Quality::medium, QualitySetting::downloads);
    EXPECT_EQ(player->settings().streamQualityWiFi, Quality::low);
    EXPECT_EQ(player->settings().downloadQuality, Quality::medium);

    // Comparing the whole settings with this copy catches a change to any field, not just to the
    // two qualities set above.
    const PlaybackSettings before = player->settings();
    model->setQuality(Quality::low, QualitySetting::watch);
    EXPECT_EQ(player->settings(), before) << "the watch's quality is not the player's";
    EXPECT_EQ(watch->quality(), Quality::low);
    EXPECT_EQ(WatchSettings::quality(*defaults), Quality::low);
    // One sync in the whole test: the Wi-Fi and download qualities did not ask the watch link for
    // any.
    EXPECT_EQ(link.syncs, 1);
}

TEST_F(SettingsModelTest, theWatchQualityIsOfferedOnlyWithAPairedWatch)
{
    EXPECT_EQ(model->qualityRows(), (QStringList{"wifi", "downloads"})) << "never cellular";
    EXPECT_TRUE(model->qualityFootnote().contains(QStringLiteral("APE, WavPack and DSD")));
    // The flag changes without any signal, so the rows and the footnote have to be worked out from
    // the link each time they are asked for.
    link.paired = true;
    EXPECT_EQ(model->qualityRows(), (QStringList{"wifi", "downloads", "watch"}));
    EXPECT_EQ(model->qualityFootnote(), QStringLiteral("MP3 and AAC files are always sent as they are."));
    EXPECT_EQ(model->qualityChoices(QStringLiteral("watch")).size(), 3) << "no Original for the watch";
}

TEST_F(SettingsModelTest, homeRowChangesAlwaysNotifyAndAreSaved)
{
    QSignalSpy changed(model.get(), &SettingsModel::homeChanged);
    model->setRow(HomeRow::stations, true); // already shown
    EXPECT_EQ(changed.count(), 1);
    model->setRow(HomeRow::stations, false);
    EXPECT_FALSE(HomeSettings::load(*defaults).isShown(HomeRow::stations));
    EXPECT_EQ(model->homeSummaryText(), QStringLiteral("6 of 7"));

    model->moveRows(0, 0); // onto its own place
    // The running count so far: one for the row that was already shown, one for hiding it, one for
    // the move that leaves the order as it was. The accepted drop below makes four.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(model->dropRow(QStringLiteral("recentlyAdded"), QStringLiteral("mixesForYou")));
    EXPECT_EQ(HomeSettings::load(*defaults).order.front(), HomeRow::recentlyAdded);
    // Refused because the text names no row; the next one is refused because the row is dropped
    // onto itself.
    EXPECT_FALSE(model->dropRow(QStringLiteral("nothing"), QStringLiteral("mixesForYou")));
    EXPECT_FALSE(model->dropRow(QStringLiteral("stations"), QStringLiteral("stations")));
    EXPECT_EQ(changed.count(), 4) << "a refused drop changes nothing";
    EXPECT_EQ(model->homeRows()->rowCount(), 7) << "hidden rows stay listed";
}

TEST_F(SettingsModelTest, anIconChoiceIsRecordedAfterATurnAndAppliedToTheApplication)
{
    QSignalSpy changed(model.get(), &SettingsModel::appIconChanged);
    awaitBlocking(model->setAppIcon(AppIconChoice::pandan));
    EXPECT_EQ(changed.count(), 0) << "the current choice again changes nothing";
    awaitBlocking(model->setAppIcon(AppIconChoice::ombak));
    EXPECT_EQ(model->appIcon(), AppIconChoice::ombak);
    EXPECT_EQ(changed.count(), 1);
    // Holds a single entry, so choosing the current icon again did not reach the application
    // either.
    EXPECT_EQ(appliedIcons, std::vector{AppIconChoice::ombak});
    EXPECT_FALSE(defaults->value("appIcon")) << "not stored";
}

TEST_F(SettingsModelTest, signOutRunsTheSessionsActionAtOnce)
{
    model->signOut();
    EXPECT_EQ(signOuts, 1);
    // The fixture's account has no server name, so the host stands in, without its port.
    EXPECT_EQ(model->serverNameText(), QStringLiteral("192.168.1.20"));
}

TEST(RemoteSettingsPlayerName, aTypedNameIsStoredTrimmedAndBlanksGoBackToTheComputersName)
{
    auto defaults = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel remote(defaults);
    remote.setComputerName(QStringLiteral("studio-desktop"));
    EXPECT_EQ(remote.playerName(), QStringLiteral("studio-desktop"));
    EXPECT_EQ(remote.defaultName(), QStringLiteral("studio-desktop"));

    EXPECT_EQ(remote.commitPlayerName(QStringLiteral("  Living room  ")), QStringLiteral("Living room"));
    EXPECT_EQ(defaults->stringValue("remotePlayerName"), "Living room");
    EXPECT_EQ(remote.playerName(), QStringLiteral("Living room"));

    // Newlines and tabs count as blanks too. The empty result tells the caller that no name is
    // stored, while playerName() goes back to the computer's name.
    EXPECT_EQ(remote.commitPlayerName(QStringLiteral(" \n\t ")), QString());
    EXPECT_FALSE(defaults->value("remotePlayerName")) << "blanks remove the key";
    EXPECT_EQ(remote.playerName(), QStringLiteral("studio-desktop"));
}

TEST(RemoteSettingsPlayerName, anEqualValueNotifiesNobodyButIsWrittenAgain)
{
    auto defaults = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel remote(defaults);
    // With the key gone beforehand, finding it again after the setter shows that the value was
    // written even though it equals the current one.
    defaults->remove("remoteAvailable");
    QSignalSpy changed(&remote, &RemoteSettingsModel::changed);
    remote.setAvailable(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults->boolValue("remoteAvailable"), false);

    // The choice is kept while it has no effect: once the computer becomes available, speaker mode
    // applies without being set again.
    remote.setSpeakerMode(true);
    EXPECT_FALSE(remote.speakerModeInEffect()) << "speaker mode needs the computer to be available";
    remote.setAvailable(true);
    EXPECT_TRUE(remote.speakerModeInEffect());
}

} // namespace
} // namespace ostrel::test
