// What a person who cannot see hears, on the real application as a screen reader's listener hears it:
// a track change in Now Playing sends tens of accessibility events, not thousands, and the position
// slider tells its value as words at most once a second; the toolbar's now-playing display is reached
// by Tab and reads title, artist and album, and a new track is announced once; pages are named by
// their titles, which are headings, and a page arrived at by keys has the keyboard on its title
// heading (Tab goes on into its content), and an album's artist link names the artist it opens; each page's section headings are headings; Shuffle, Repeat
// and the heart report their checked state and flip it, in the bars and as menu entries; the Genres
// page's entries are in the tree; and no name on the pages walked carries a glyph that a reader would
// spell out. What changes is told at once: the Quick Connect step has the keyboard on its code, spelled
// out; Now Playing says what plays as it opens, shows one copy of its controls with the queue open,
// and Tab reaches the queue's rows; Shuffle, Repeat and "Add to queue" are announced as they change;
// the position slider tells its place in words when moved, not every second.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>

#include <chrono>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::test {
namespace {

constexpr const char *albumJson =
    R"({"Id":"sr-album","Name":"Low Tide","Type":"MusicAlbum","AlbumArtist":"The Tidewater Band",
"AlbumArtists":[{"Name":"The Tidewater Band","Id":"sr-artist"}],"ProductionYear":1994})";

std::string trackJson(const std::string &id, const std::string &name, int index)
{
    return R"({"Id":")" + id + R"(","Name":")" + name + R"(","Type":"Audio","Album":"Low Tide",
"AlbumId":"sr-album","Artists":["The Tidewater Band"],"ArtistItems":[{"Name":"The Tidewater Band","Id":"sr-artist"}],
"AlbumArtist":"The Tidewater Band","IndexNumber":)" +
           std::to_string(index) + R"(,"ParentIndexNumber":1,"RunTimeTicks":600000000,"Container":"wav",
"MediaSources":[{"Id":")" +
           id +
           R"(","Container":"wav","RunTimeTicks":600000000,"MediaStreams":[{"Type":"Audio","Codec":"pcm_s16le","Channels":1,"SampleRate":8000,"BitDepth":16}]}]})";
}

std::string items(const std::string &list, int count)
{
    return R"({"Items":[)" + list + R"(],"TotalRecordCount":)" + std::to_string(count) + R"(,"StartIndex":0})";
}

class ScreenReaderJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        using Response = FakeJellyfin::Response;
        for (const char *id : {"sr-1", "sr-2"})
            m_server.fake().serveFile("/Audio/" + std::string(id) + "/universal", silentWav(60), "audio/wav");
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) {
            if (request.method != "GET")
                return Response::withStatus(204);
            if (request.queryValue("searchTerm")) { // a search finds the album and its tracks
                if (request.queryValue("includeItemTypes") == "MusicAlbum")
                    return Response::json(items(albumJson, 1));
                if (request.queryValue("includeItemTypes") == "Audio")
                    return Response::json(
                        items(trackJson("sr-1", "Harbour Lights", 1) + "," + trackJson("sr-2", "Salt Wind", 2), 2));
                return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
            }
            if (request.path.ends_with("/Artists/AlbumArtists") && request.queryValue("limit") != "0")
                return Response::json(
                    items(R"({"Id":"sr-artist","Name":"The Tidewater Band","Type":"MusicArtist"})", 1));
            if (request.path == "/MusicGenres")
                return Response::json(items(R"({"Id":"sr-jazz","Name":"Jazz","Type":"MusicGenre"})", 1));
            if (request.queryValue("genreIds") == "sr-jazz") // the genre's albums, counted
                return Response::json(items(albumJson, 1));
            const bool listsAlbums = request.queryValue("includeItemTypes") == "MusicAlbum" &&
                                     !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                                     !request.queryValue("searchTerm") && !request.queryValue("isFavorite");
            if ((listsAlbums && request.queryValue("limit") != "0") || request.queryValue("ids") == "sr-album")
                return Response::json(items(albumJson, 1));
            if (request.queryValue("parentId") == "sr-album")
                return Response::json(
                    items(trackJson("sr-1", "Harbour Lights", 1) + "," + trackJson("sr-2", "Salt Wind", 2), 2));
            return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
        });
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    void signIn()
    {
        ASSERT_TRUE(m_app.launch());
        ASSERT_TRUE(m_screen.attach(m_app.processId()));
        ASSERT_TRUE(m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName,
                                              SignInServer::password));
        ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    }

    void playAlbum()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(
            QStringLiteral(OSTREL_CTL_BINARY),
            {QStringLiteral("play-item"),
             QStringLiteral(R"({"kind":"album","id":{"kind":"jellyfin","rawValue":"sr-album"},"name":"Low Tide"})")});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    }

    // Waits (at most 10 s) until an event arrives since listen(): the application then knows of the
    // listener. The events heard on the way are taken.
    ::testing::AssertionResult heardSomething()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<ScreenDriver::EventCounts> events = m_screen.takeEvents(std::chrono::milliseconds(500));
            if (!events)
                return ::testing::AssertionFailure() << "the driver did not answer";
            if (events->total > 0)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no event in 10 s of listening";
    }

    // Who sent the events since the last call, busiest first (for a failure's message).
    std::string senders()
    {
        const nlohmann::json answer = m_screen.request({{"op", "senders"}, {"settle", 0.5}}, std::chrono::seconds(60));
        return answer.dump(1);
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

// What a screen reader would spell out glyph by glyph: chevrons, checkmarks, bullets, arrows, the icon
// font's characters, and the " · " that joins the parts of a line on screen.
constexpr const char *glyphs = "[\u2039\u203a\u2713\u2714\u2022\u2190-\u21ff\ue000-\uf8ff]| \u00b7 ";

TEST_F(ScreenReaderJourney, nowPlayingIsHeardAndATrackChangeSendsTensOfEvents)
{
    signIn();
    playAlbum();
    const Control display = Control::button("Harbour Lights, The Tidewater Band, Low Tide");
    ASSERT_TRUE(m_screen.find(display)) << "the toolbar's display reads title, artist and album";
    // The display is in the Tab chain.
    bool reached = false;
    for (int step = 0; step < 40 && !reached; ++step) {
        ASSERT_TRUE(m_screen.key("Tab"));
        reached = m_screen.isShowing(display.in("focused"));
    }
    ASSERT_TRUE(reached) << "Tab reaches the toolbar's now-playing display\n" << m_screen.dump();
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("slider", "Position"))) << "Return on the display opens Now Playing";
    EXPECT_TRUE(m_screen.find(Control::named("panel", "Now Playing").in("focused")))
        << "Now Playing takes the keyboard as it opens, so a reader says where the person is\n"
        << m_screen.dump();
    ASSERT_TRUE(m_screen.find(Control::button("Harbour Lights").in("focusable")))
        << "Now Playing's title is in its Tab chain";
    ASSERT_TRUE(m_screen.find(Control::button("The Tidewater Band").in("focusable")));
    EXPECT_TRUE(m_screen.request({{"op", "findAll"}, {"nameMatch", glyphs}}, std::chrono::seconds(60))
                    .value("nodes", nlohmann::json::array())
                    .empty())
        << "no name in Now Playing carries a glyph\n"
        << m_screen.dump();

    ASSERT_TRUE(m_screen.listen());
    const auto listening = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_screen.request({{"op", "watchSenders"}}, std::chrono::seconds(30)).value("ok", false));
    // Two quiet seconds while the track plays: the two position sliders (the toolbar's, Now Playing's)
    // and their times tell what moved once a second, six events a second at most, counted over the
    // whole time the listener heard (asking for the senders takes time of its own on a busy machine).
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::optional<ScreenDriver::EventCounts> quiet = m_screen.takeEvents();
    const auto heardSeconds = std::chrono::ceil<std::chrono::seconds>(std::chrono::steady_clock::now() - listening);
    ASSERT_TRUE(quiet.has_value());
    const std::string quietSenders = senders();
    EXPECT_LE(quiet->total, 6 * heardSeconds.count())
        << "while a track plays the slider tells its value at most once a second (" << heardSeconds.count()
        << " s heard)\n"
        << quietSenders;

    ASSERT_TRUE(m_screen.key("ctrl+Right"));
    ASSERT_TRUE(m_screen.find(Control::button("Salt Wind"))) << "Now Playing shows the next track";
    const nlohmann::json told = m_screen.request({{"op", "waitEvent"},
                                                  {"type", "object:state-changed:showing"},
                                                  {"detail1", 1},
                                                  {"role", "notification"},
                                                  {"name", "Salt Wind, The Tidewater Band"},
                                                  {"timeout", 60}},
                                                 std::chrono::seconds(90));
    EXPECT_TRUE(told.value("ok", false)) << "the new track is announced: " << told.dump(1);
    const std::optional<ScreenDriver::EventCounts> change = m_screen.takeEvents(std::chrono::milliseconds(1500));
    ASSERT_TRUE(change.has_value());
    const std::string changeSenders = senders();
    EXPECT_GT(change->total, 0) << "the listener hears the change (else this proves nothing)";
    EXPECT_LE(change->total, 80) << "a track change costs tens of events\n" << changeSenders;
    std::cout << "events: " << quiet->total << " in two quiet seconds, " << change->total << " at a track change\n";
    int announcements = 0;
    for (const nlohmann::json &event : told.value("events", nlohmann::json::array()))
        announcements += event.value("role", "") == "notification" && event.value("detail1", 0) == 1;
    EXPECT_EQ(announcements, 1) << "one announcement per track";

    // Shuffle and Repeat are toggles that report their state and flip it; Repeat also tells its mode.
    ASSERT_TRUE(m_screen.find(Control::named("check box", "Shuffle")));
    EXPECT_FALSE(m_screen.isShowing(Control::named("check box", "Shuffle").in("checked")));
    ASSERT_TRUE(m_screen.press(Control::named("check box", "Shuffle")));
    EXPECT_TRUE(m_screen.find(Control::named("check box", "Shuffle").in("checked")));
    Control repeat = Control::named("check box", "Repeat");
    repeat.description = "off";
    ASSERT_TRUE(m_screen.find(repeat));
    ASSERT_TRUE(m_screen.press(repeat));
    repeat.description = "all";
    EXPECT_TRUE(m_screen.find(repeat.in("checked")));
    EXPECT_TRUE(m_screen.find(Control::named("check box", "Favourite")));
    m_screen.takeEvents();
    senders();

    // The queue and lyrics buttons are toggles too, checked while their page is shown.
    const Control queueButton = Control::named("check box", "Queue");
    ASSERT_TRUE(m_screen.find(queueButton)) << m_screen.dump();
    EXPECT_FALSE(m_screen.isShowing(queueButton.in("checked")));
    EXPECT_TRUE(m_screen.find(Control::named("check box", "Lyrics")));
    ASSERT_TRUE(m_screen.press(queueButton));
    ASSERT_TRUE(m_screen.find(Control::matching("heading", "^Up next")));
    EXPECT_TRUE(m_screen.find(queueButton.in("checked"))) << "Queue tells that the queue is shown\n" << m_screen.dump();
    const std::optional<ScreenDriver::EventCounts> queue = m_screen.takeEvents(std::chrono::milliseconds(1500));
    ASSERT_TRUE(queue.has_value());
    EXPECT_LE(queue->total, 150) << "opening the queue costs tens of events\n" << senders();
    std::cout << "events: " << queue->total << " on opening the queue\n";
    EXPECT_TRUE(m_screen.find(Control::button("Salt Wind, The Tidewater Band"))) << "queue rows read title, artist";
    EXPECT_TRUE(m_screen.find(Control::button("More for Salt Wind"))) << "a row's More names its track";
    EXPECT_TRUE(m_screen.request({{"op", "findAll"}, {"nameMatch", glyphs}}, std::chrono::seconds(60))
                    .value("nodes", nlohmann::json::array())
                    .empty())
        << "no name in the queue carries a glyph\n"
        << m_screen.dump();
    ASSERT_TRUE(m_app.quit());
}

// The Quick Connect step: the keyboard lands on the code, read as "Quick Connect code: 4 8 1 5 2 3" with
// the instruction as its description; Tab goes on to its buttons and Shift+Tab comes back to the code.
TEST_F(ScreenReaderJourney, theQuickConnectStepHasTheKeyboardOnItsSpelledOutCode)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    EXPECT_TRUE(m_screen.find(Control::field("Server address").in("focused")))
        << "the address field has the keyboard at launch\n"
        << m_screen.dump();
    ASSERT_TRUE(m_screen.typeInto(Control::field("Server address"), m_server.address().toStdString()));
    ASSERT_TRUE(m_screen.key("Return"));
    Control code = Control::matching("label", "^Quick Connect code: [0-9A-Za-z]( [0-9A-Za-z])+$");
    code.description = "In Jellyfin on another device, open your profile, then Quick Connect, and enter this code.";
    EXPECT_TRUE(m_screen.find(Control(code).in("focused"))) << "the step has the keyboard on its code\n"
                                                            << m_screen.dump();
    ASSERT_TRUE(m_screen.key("Tab"));
    EXPECT_TRUE(m_screen.find(Control::button("Copy Code").in("focused"))) << m_screen.dump();
    ASSERT_TRUE(m_screen.key("shift+Tab"));
    EXPECT_TRUE(m_screen.find(Control(code).in("focused"))) << "the code is reached by Tab\n" << m_screen.dump();
    ASSERT_TRUE(m_app.quit());
}

// Now Playing with its queue open: Ctrl+6 says the track, artist and position; one title button and one
// transport are in the tree (the page under the queue's copy leaves it); Tab goes from "Queue actions"
// into the "Up next" rows, read "title, artist"; a track change costs fewer than a hundred events and
// playing on at most five a second.
TEST_F(ScreenReaderJourney, nowPlayingWithItsQueueSaysWhatPlaysOnceAndTabReachesTheRows)
{
    signIn();
    playAlbum();
    ASSERT_TRUE(m_screen.find(Control::button("Harbour Lights, The Tidewater Band, Low Tide")));
    ASSERT_TRUE(m_screen.key("ctrl+6"));
    Control panel = Control::named("panel", "Now Playing").in("focused");
    panel.descriptionMatch = "^Harbour Lights, The Tidewater Band, 0:[0-5][0-9] of 1:00$";
    EXPECT_TRUE(m_screen.find(panel)) << "Now Playing says what plays as it opens\n" << m_screen.dump();

    ASSERT_TRUE(m_screen.press(Control::named("check box", "Queue")));
    ASSERT_TRUE(m_screen.find(Control::matching("heading", "^Up next")));
    const auto count = [&](const Control &control) {
        nlohmann::json selector = {{"op", "findAll"}, {"role", control.role}};
        if (control.name)
            selector["name"] = *control.name;
        return m_screen.request(selector, std::chrono::seconds(60)).value("nodes", nlohmann::json::array()).size();
    };
    EXPECT_EQ(count(Control::button("Harbour Lights")), 1u) << "one title button\n" << m_screen.dump();
    EXPECT_EQ(count(Control::button("Next")), 1u) << "one transport\n" << m_screen.dump();

    ASSERT_TRUE(m_screen.walkTo(Control::button("Queue actions"), "Tab"));
    ASSERT_TRUE(m_screen.key("Tab"));
    EXPECT_TRUE(m_screen.find(Control::button("Salt Wind, The Tidewater Band").in("focused")))
        << "Tab goes on from Queue actions into the Up next rows\n"
        << m_screen.dump();

    ASSERT_TRUE(m_screen.listen());
    ASSERT_TRUE(m_screen.request({{"op", "watchSenders"}}, std::chrono::seconds(30)).value("ok", false));
    ASSERT_TRUE(m_screen.key("ctrl+Right"));
    ASSERT_TRUE(m_screen.find(Control::button("Salt Wind")));
    const std::optional<ScreenDriver::EventCounts> change = m_screen.takeEvents(std::chrono::milliseconds(2000));
    ASSERT_TRUE(change.has_value());
    EXPECT_GT(change->total, 0) << "the listener hears the change (else this proves nothing)";
    EXPECT_LT(change->total, 100) << "a track change with the queue open\n" << senders();
    const auto listening = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::optional<ScreenDriver::EventCounts> quiet = m_screen.takeEvents(std::chrono::milliseconds(0));
    const auto heardSeconds = std::chrono::ceil<std::chrono::seconds>(std::chrono::steady_clock::now() - listening);
    ASSERT_TRUE(quiet.has_value());
    EXPECT_LE(quiet->total, 5 * heardSeconds.count()) << "playing on with the queue open\n" << senders();
    std::cout << "events with the queue open: " << change->total << " at a track change, " << quiet->total << " in "
              << heardSeconds.count() << " s playing on\n";
    ASSERT_TRUE(m_app.quit());
}

// What changes is said at once: Shuffle and Repeat by their shortcuts and by Space on their check boxes
// (Repeat's names its mode), "Add to queue" of a track's menu; the focused position slider reads its
// place in words as it is moved, and tells nothing while the track plays on.
TEST_F(ScreenReaderJourney, statesAreAnnouncedAsTheyChangeAndTheSliderSpeaksWords)
{
    signIn();
    playAlbum();
    ASSERT_TRUE(m_screen.find(Control::button("Harbour Lights, The Tidewater Band, Low Tide")));
    ASSERT_TRUE(m_screen.listen());
    // The application learns of a new listener over the bus and sends events only from then on: the
    // first event heard (the playing track's times move every second) says it knows.
    ASSERT_TRUE(heardSomething());
    const char *const shortcuts[][2] = {{"ctrl+alt+s", "Shuffle on"},
                                        {"ctrl+alt+s", "Shuffle off"},
                                        {"ctrl+alt+r", "Repeat all"},
                                        {"ctrl+alt+r", "Repeat one"},
                                        {"ctrl+alt+r", "Repeat off"}};
    for (const auto &[keys, told] : shortcuts) {
        SCOPED_TRACE(told);
        ASSERT_TRUE(m_screen.key(keys));
        EXPECT_TRUE(m_screen.heard(told));
    }

    playAlbum(); // from its start again: on a slow machine the album may have ended meanwhile
    ASSERT_TRUE(m_screen.key("ctrl+6"));
    ASSERT_TRUE(m_screen.find(Control::named("panel", "Now Playing").in("focused")));
    // The position slider: words when moved, nothing while the track plays on.
    Control slider = Control::named("slider", "Position").in("focused");
    ASSERT_TRUE(m_screen.walkTo(slider, "Tab"));
    ASSERT_TRUE(m_screen.key("Home"));
    slider.descriptionMatch = "^0:0[0-2] of 1:00$";
    EXPECT_TRUE(m_screen.find(slider)) << m_screen.dump();
    ASSERT_TRUE(m_screen.listen({"object:property-change:accessible-value",
                                 "object:property-change:accessible-description", "object:value-changed"}));
    // What the seek to the start still tells as the player reaches it (late on a loaded machine) is not
    // what the slider tells while the track plays on.
    ASSERT_TRUE(m_screen.takeEvents(std::chrono::milliseconds(1500)).has_value());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::optional<ScreenDriver::EventCounts> playing = m_screen.takeEvents(std::chrono::milliseconds(0));
    ASSERT_TRUE(playing.has_value());
    EXPECT_EQ(playing->total, 0) << "the slider tells no value while the track plays on";
    ASSERT_TRUE(m_screen.key("Right"));
    slider.descriptionMatch = "^0:0[5-9] of 1:00$";
    EXPECT_TRUE(m_screen.find(slider)) << "moved, it tells its place in words\n" << m_screen.dump();
    ASSERT_TRUE(m_screen.walkTo(Control::named("check box", "Shuffle"), "Tab"));
    ASSERT_TRUE(m_screen.listen());
    ASSERT_TRUE(heardSomething());
    ASSERT_TRUE(m_screen.key("space"));
    EXPECT_TRUE(m_screen.heard("Shuffle on"));
    Control repeat = Control::named("check box", "Repeat");
    ASSERT_TRUE(m_screen.walkTo(repeat, "Tab"));
    ASSERT_TRUE(m_screen.key("space"));
    EXPECT_TRUE(m_screen.heard("Repeat all"));
    repeat.description = "all";
    EXPECT_TRUE(m_screen.find(repeat.in("checked"))) << "Repeat's check box names its mode";

    ASSERT_TRUE(m_screen.key("Escape"));

    // "Add to queue" in a track's menu.
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Low Tide")));
    const Control row = Control::matching("table row", "^Harbour Lights");
    ASSERT_TRUE(m_screen.walkTo(row, "Tab"));
    ASSERT_TRUE(m_screen.key("shift+F10"));
    ASSERT_TRUE(m_screen.listen());
    ASSERT_TRUE(m_screen.press(Control::menuItem("Add to queue")));
    EXPECT_TRUE(m_screen.heard("Added Harbour Lights to the queue"));
    ASSERT_TRUE(m_app.quit());
}

TEST_F(ScreenReaderJourney, pagesAreNamedAndHeadedAndTheirNamesAreWords)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(m_screen.find(Control::field("Server address"))) << "the address field is named by what it asks";
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("panel", "Music"))) << "the page is named by its title";

    const auto noGlyphs = [&](const char *page) {
        const nlohmann::json found =
            m_screen.request({{"op", "findAll"}, {"nameMatch", glyphs}}, std::chrono::seconds(60));
        EXPECT_TRUE(found.value("ok", false)) << found.dump();
        EXPECT_TRUE(found.value("nodes", nlohmann::json::array()).empty())
            << "names with glyphs on " << page << ": " << found.dump(1);
    };
    noGlyphs("Home");

    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("panel", "Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums"))) << "the title is a heading";
    EXPECT_TRUE(m_screen.find(Control::button("Albums").in("selected"))) << "the chosen sidebar entry is selected";
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^Low Tide")));
    noGlyphs("Albums");

    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Low Tide")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Low Tide")));
    ASSERT_TRUE(m_screen.find(Control::named("panel", "Low Tide")));
    ASSERT_TRUE(m_screen.find(Control::matching("label", "^1994, 2 songs"))) << "the album's line reads with commas";
    noGlyphs("an album");

    ASSERT_TRUE(m_screen.click(Control::button("Genres")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Genres")));
    EXPECT_TRUE(m_screen.find(Control::matching("push button", "^Jazz")))
        << "the Genres page's entries are in the tree";
    noGlyphs("Genres");

    ASSERT_TRUE(m_screen.key("ctrl+5"));
    ASSERT_TRUE(m_screen.find(Control::named("panel", "Settings")));
    noGlyphs("Settings");
    ASSERT_TRUE(m_app.quit());
}

// Arriving on a page by keys, a reader says its name and "heading": the keyboard lands on the page's
// title heading; the next Tab goes on into the page's content; after Back the keyboard is on the cell
// that opened the page.
TEST_F(ScreenReaderJourney, arrivingOnAPageByKeysReadsItsTitleHeadingAndTabGoesOnIntoItsContent)
{
    signIn();
    struct Arrival {
        const char *entry;   // the sidebar's entry chosen by keys
        const char *content; // what the first Tab after the heading reaches
    };
    const Arrival arrivals[] = {{"Albums", "^Low Tide"}, {"Genres", "^Jazz"}};
    for (const Arrival &arrival : arrivals) {
        SCOPED_TRACE(arrival.entry);
        ASSERT_TRUE(m_screen.walkTo(Control::button(arrival.entry), "shift+Tab"));
        ASSERT_TRUE(m_screen.key("Return"));
        EXPECT_TRUE(m_screen.find(Control::named("heading", arrival.entry).in("focused")))
            << "the page's title heading has the keyboard\n"
            << m_screen.dump();
        ASSERT_TRUE(m_screen.key("Tab"));
        EXPECT_TRUE(m_screen.find(Control::matching("push button", arrival.content).in("focused")))
            << "Tab goes on from the heading into the page's content\n"
            << m_screen.dump();
    }

    // A link: the album opened from its cell on the Albums page.
    ASSERT_TRUE(m_screen.walkTo(Control::button("Albums"), "shift+Tab"));
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums").in("focused")));
    ASSERT_TRUE(m_screen.key("Tab"));
    const Control cell = Control::matching("push button", "^Low Tide");
    ASSERT_TRUE(m_screen.find(Control(cell).in("focused")));
    ASSERT_TRUE(m_screen.key("Return"));
    EXPECT_TRUE(m_screen.find(Control::named("heading", "Low Tide").in("focused")))
        << "the album's page has the keyboard on its title\n"
        << m_screen.dump();
    ASSERT_TRUE(m_screen.key("alt+Left"));
    EXPECT_TRUE(m_screen.find(Control(cell).in("focused"))) << "Back returns the keyboard to the cell";

    // The album's artist link: the artists browser it opens tells which artist it shows.
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Low Tide").in("focused")));
    ASSERT_TRUE(m_screen.walkTo(Control::matching("push button", "^The Tidewater Band"), "Tab"));
    ASSERT_TRUE(m_screen.listen());
    ASSERT_TRUE(m_screen.key("Return"));
    EXPECT_TRUE(m_screen.heard("The Tidewater Band")) << "the artist's name, not only the section's heading";
    ASSERT_TRUE(m_screen.key("alt+Left"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Low Tide")));

    // A tab chosen by its shortcut.
    ASSERT_TRUE(m_screen.key("ctrl+5"));
    EXPECT_TRUE(m_screen.find(Control::named("heading", "Settings").in("focused")));
    ASSERT_TRUE(m_app.quit());
}

// The section headings of each page carry the heading role, so a reader lists them and jumps by them.
TEST_F(ScreenReaderJourney, everyPagesSectionHeadingsAreHeadings)
{
    signIn();
    struct PageHeadings {
        const char *page;
        std::function<::testing::AssertionResult()> open;
        std::vector<const char *> headings;
    };
    const PageHeadings pages[] = {
        {"Home", [&] { return m_screen.key("ctrl+1"); }, {"Music", "Recently added"}},
        {"an album", [&] { return m_screen.click(Control::matching("push button", "^Low Tide")); }, {"Low Tide"}},
        {"Settings",
         [&] { return m_screen.key("ctrl+5"); },
         {"Settings", "Playback", "Quality", "Downloads", "Rows on Home", "Account"}},
        {"Downloads", [&] { return m_screen.key("ctrl+4"); }, {"Downloads"}},
        {"search",
         [&] {
             if (auto focused = m_screen.key("ctrl+f"); !focused)
                 return focused;
             return m_screen.request({{"op", "type"}, {"text", "Salt"}}, std::chrono::seconds(60)).value("ok", false)
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "typing failed";
         },
         {"Albums", "Tracks"}},
    };
    for (const PageHeadings &page : pages) {
        SCOPED_TRACE(page.page);
        ASSERT_TRUE(page.open());
        for (const char *heading : page.headings)
            EXPECT_TRUE(m_screen.find(Control::named("heading", heading))) << heading << "\n" << m_screen.dump();
    }
    ASSERT_TRUE(m_app.quit());
}

// Arriving on Settings, a reader says the page and its heading and nothing more: no text of the page is
// read on its own as part of the panel. Each text is read with its control instead: a switch's title as
// its name, its detail and the footnote under it as its description.
TEST_F(ScreenReaderJourney, settingsTextsAreReadWithTheirControlsNotWithThePanel)
{
    signIn();
    ASSERT_TRUE(m_screen.key("ctrl+5"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Settings").in("focused")));
    ASSERT_TRUE(m_screen.find(Control::named("check box", "Gapless within albums")));

    // The showing labels inside the Settings panel (the dump gives one node a line, indented by depth).
    const std::string tree = m_screen.dump();
    std::vector<std::string> looseLabels;
    std::istringstream lines(tree);
    std::string line;
    std::size_t panelDepth = std::string::npos;
    while (std::getline(lines, line)) {
        const std::size_t depth = line.find_first_not_of(' ');
        if (depth == std::string::npos)
            continue;
        if (panelDepth != std::string::npos && depth <= panelDepth)
            panelDepth = std::string::npos;
        if (panelDepth == std::string::npos) {
            if (line.compare(depth, 16, "panel \"Settings\"") == 0)
                panelDepth = depth;
            continue;
        }
        if (line.compare(depth, 6, "label ") == 0 && line.find("showing") != std::string::npos)
            looseLabels.push_back(line.substr(depth));
    }
    EXPECT_TRUE(looseLabels.empty()) << "texts read as part of the Settings panel:\n"
                                     << ::testing::PrintToString(looseLabels) << "\n"
                                     << tree;

    struct Carried {
        const char *control;     // role and name, as the dump writes them
        const char *description; // what its description starts with
    };
    const Carried carried[] = {
        {"check box \"Gapless within albums\"", "Tracks that follow each other on an album"},
        {"check box \"Available as a player\"", "Ostrel on your other devices can play here"},
        {"push button \"Shorter\"", "Fade length, "},
        {"push button \"Sign Out\"", "Server, "},
        {"heading \"About\"", "Version "},
    };
    for (const Carried &entry : carried) {
        SCOPED_TRACE(entry.control);
        const std::string wanted = std::string(entry.control) + " description=\"" + entry.description;
        EXPECT_NE(tree.find(wanted), std::string::npos) << tree;
    }
    ASSERT_TRUE(m_app.quit());
}

// The track menu's favourite entry reads "Favourite", checked while the track is one. (Qt 6.4's bridge
// sends no "checkable" state, so an entry that is off reads as any entry.)
TEST_F(ScreenReaderJourney, theTrackMenusFavouriteEntryReportsItsCheckedState)
{
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Low Tide")));
    const Control row = Control::matching("table row", "^Harbour Lights");
    ASSERT_TRUE(m_screen.walkTo(row, "Tab"));
    ASSERT_TRUE(m_screen.key("shift+F10"));
    const Control favourite = Control::menuItem("Favourite");
    ASSERT_TRUE(m_screen.find(favourite)) << m_screen.dump();
    EXPECT_FALSE(m_screen.isShowing(favourite.in("checked"))) << "not a favourite yet";
    ASSERT_TRUE(m_screen.press(favourite));
    ASSERT_TRUE(m_screen.waitGone(favourite));
    ASSERT_TRUE(m_screen.find(Control(row).in("focused")));
    ASSERT_TRUE(m_screen.key("shift+F10"));
    EXPECT_TRUE(m_screen.find(favourite.in("checked"))) << "a favourite now\n" << m_screen.dump();
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(favourite));
    ASSERT_TRUE(m_app.quit());
}

// The menu bar's Shuffle and Repeat modes are checked while on; having shown their check marks, the
// application still quits cleanly.
TEST_F(ScreenReaderJourney, theMenuBarsShuffleAndRepeatReportTheirState)
{
    signIn();
    playAlbum();
    ASSERT_TRUE(m_screen.key("alt+p"));
    const Control shuffle = Control::menuItem("Shuffle");
    ASSERT_TRUE(m_screen.find(shuffle)) << m_screen.dump();
    EXPECT_FALSE(m_screen.isShowing(shuffle.in("checked")));
    ASSERT_TRUE(m_screen.walkTo(shuffle, "Down", 8));
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.waitGone(shuffle));
    ASSERT_TRUE(m_screen.key("alt+p"));
    EXPECT_TRUE(m_screen.find(shuffle.in("checked"))) << "Shuffle flipped";
    ASSERT_TRUE(m_screen.walkTo(Control::menuItem("Repeat"), "Down", 8));
    ASSERT_TRUE(m_screen.key("Right"));
    EXPECT_TRUE(m_screen.find(Control::menuItem("Off").in("checked"))) << "Repeat tells its mode\n" << m_screen.dump();
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
