// The settings page's home rows as a person uses them, on the real application against the fake
// Jellyfin: Settings opened with its tab's shortcut, the sidebar and Ctrl+,; a row dragged with the
// pointer onto another takes its place (the application lives on, the order is stored and the home
// page shows it), and a row switched off leaves the home page at once and comes back when switched on.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QFile>

#include <nlohmann/json.hpp>

namespace ostrel::test {
namespace {

// From a home row's switch to the middle of the row, where its title is drawn (a row stands 512 wide in
// the window's two columns, the switch at its end).
constexpr int rowTitleOffset = -240;

// The newest albums of the fake library: the home page shows "Recently added".
constexpr const char *newestAlbums = R"({"Items":[
    {"Id":"aa000000000000000000000000000001","Name":"Low Tide","Type":"MusicAlbum","AlbumArtist":"Harbour"},
    {"Id":"aa000000000000000000000000000002","Name":"Night Drive","Type":"MusicAlbum","AlbumArtist":"Coastline"}],
    "TotalRecordCount":2,"StartIndex":0})";

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        using Response = FakeJellyfin::Response;
        m_server.fake().route("GET", "/Items", [](const FakeJellyfin::Request &request) {
            if (request.queryValue("includeItemTypes") == "MusicAlbum")
                return Response::json(newestAlbums);
            return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
        });
    }

    void TearDown() override { endJourney(m_app); }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    // The stored value of a key as JSON text ("" while it is not stored).
    std::string storedValue(const std::string &key) const
    {
        QFile file(m_app.settingsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto settings = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
        if (!settings.is_object() || !settings.contains(key))
            return {};
        return settings[key].dump();
    }

    // The top of a showing control on the screen (-1 when it is not found).
    int topOf(const Control &control)
    {
        const nlohmann::json answer = m_screen.request(
            {{"op", "find"}, {"role", control.role}, {"name", control.name.value_or("")}, {"timeout", 30}},
            std::chrono::seconds(40));
        if (!answer.value("ok", false) || !answer["node"].contains("rect"))
            return -1;
        return answer["node"]["rect"][1].get<int>();
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(SettingsWindow, aHomeRowDraggedOntoAnotherTakesItsPlaceAndARowSwitchedLeavesOrJoinsHomeAtOnce)
{
    signIn();
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Stations")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Recently added")));
    EXPECT_LT(topOf(Control::named("heading", "Stations")), topOf(Control::named("heading", "Recently added")));

    // Settings from the keyboard (its tab's shortcut): "Recently added", the last row, dragged with the
    // pointer onto "Mixes for you", the first.
    ASSERT_TRUE(m_screen.key("ctrl+5"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Settings")));
    ASSERT_TRUE(m_screen.find(Control::named("check box", "Mixes for you")));
    // The row's title is read with its switch, so the pointer takes the row left of the switch.
    ASSERT_TRUE(m_screen.drag(Control::named("check box", "Recently added"),
                              Control::named("check box", "Mixes for you"), rowTitleOffset));
    EXPECT_TRUE(runEventsUntil(
        [&] {
            const std::string order = storedValue("homeOrder");
            return !order.empty() && order.find("recentlyAdded") < order.find("mixesForYou");
        },
        std::chrono::seconds(10)))
        << "stored: " << storedValue("homeOrder");
    ASSERT_TRUE(m_screen.find(Control::named("check box", "Recently added"))) << "the application lives on";
    EXPECT_LT(topOf(Control::named("check box", "Recently added")), topOf(Control::named("check box", "Mixes for you")))
        << "the dragged row took the first row's place";

    // Let go over the sidebar, or taken by its switch and let go on another switch: the application
    // lives on, and a row let go on no row stays where it was.
    const std::string order = storedValue("homeOrder");
    ASSERT_TRUE(m_screen.drag(Control::named("check box", "Stations"), Control::button("Downloads"), rowTitleOffset));
    ASSERT_TRUE(m_screen.find(Control::named("check box", "Stations"))) << "the application lives on";
    EXPECT_EQ(storedValue("homeOrder"), order);
    ASSERT_TRUE(m_screen.drag(Control::named("check box", "Stations"), Control::named("check box", "On this day")));
    ASSERT_TRUE(m_screen.find(Control::named("check box", "Stations"))) << "the application lives on";

    // Home follows the new order without a new launch.
    ASSERT_TRUE(m_screen.key("ctrl+1"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Recently added")));
    EXPECT_LT(topOf(Control::named("heading", "Recently added")), topOf(Control::named("heading", "Stations")));

    // Settings with the pointer (the sidebar's entry): switched off there, the row leaves Home at once.
    ASSERT_TRUE(m_screen.click(Control::button("Settings")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Settings")));
    ASSERT_TRUE(m_screen.click(Control::named("check box", "Recently added")));
    EXPECT_TRUE(runEventsUntil([&] { return storedValue("homeRecentlyAdded") == R"({"bool":false})"; },
                               std::chrono::seconds(10)));
    ASSERT_TRUE(m_screen.key("ctrl+1"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Stations")));
    EXPECT_TRUE(m_screen.waitGone(Control::named("heading", "Recently added")));

    // Settings from the menu's shortcut: switched on again, the row is back on Home at once, first.
    ASSERT_TRUE(m_screen.key("ctrl+comma"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Settings")));
    ASSERT_TRUE(m_screen.click(Control::named("check box", "Recently added")));
    EXPECT_TRUE(runEventsUntil([&] { return storedValue("homeRecentlyAdded") == R"({"bool":true})"; },
                               std::chrono::seconds(10)));
    ASSERT_TRUE(m_screen.key("ctrl+1"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Recently added")));
    EXPECT_LT(topOf(Control::named("heading", "Recently added")), topOf(Control::named("heading", "Stations")));

    ASSERT_TRUE(m_app.quit()) << "and it ends cleanly";
}

} // namespace
} // namespace ostrel::test
