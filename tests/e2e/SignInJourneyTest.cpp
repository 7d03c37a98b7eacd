// The real application on the Xvfb display, driven as a person would: controls found in the
// accessibility tree (AT-SPI) by role and name, acted on with real pointer and key events, against the
// fake Jellyfin; what the server saw is read from the fake's request log. The application is the
// sanitizer build, and each run ends by asking it to quit and checking that it ended cleanly.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace ostrel::test {
namespace {

const Control addressTitle = Control::label("Find your Jellyfin server");
// The address step's one field (its name is the example address it shows).
const Control addressField = Control::ofRole("text");
const Control signOut = Control::button("Sign Out");
// The sidebar's row of the settings tab, where the account and "Sign Out" are.
const Control settingsTab = Control::button("Settings");
// The settings page's title; the wheel turned over it scrolls the page down to the account.
const Control settingsTitle = Control::named("heading", "Settings");
// The code card names the code character by character after what it is ("Quick Connect code: 4 8 2 9 1 3").
const Control codeCard = Control::matching("label", "^Quick Connect code: [0-9A-Za-z]( [0-9A-Za-z])+$");

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // Launches the application and waits until its window is in the accessibility tree.
    ::testing::AssertionResult launch()
    {
        if (auto launched = m_app.launch(); !launched)
            return launched;
        return m_screen.attach(m_app.processId());
    }

    std::vector<FakeJellyfin::Request> requests(std::string_view method, std::string_view path) const
    {
        return m_server.fake().requests(method, path);
    }

    // Opens the settings tab and scrolls its page down to the account (in a window of the usual size the
    // account stands under the page's end).
    ::testing::AssertionResult showAccount()
    {
        if (auto clicked = m_screen.click(settingsTab); !clicked)
            return clicked;
        if (auto scrolled = m_screen.wheel(settingsTitle, 10); !scrolled)
            return scrolled;
        // Until the page's scroll has come to rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return m_screen.find(signOut);
    }

    // Settings read who is signed in with the way out: Sign Out carries the server, its address and the user.
    Control signOutOf(const std::string &user) const
    {
        Control control = signOut;
        control.description = std::string("Server, ") + SignInServer::serverName + ". Address, " +
                              m_server.address().toStdString() + ". User, " + user;
        return control;
    }

    // The address step: types the address and continues; Quick Connect starts on its own.
    void continueWithAddress(const std::string &address)
    {
        ASSERT_TRUE(m_screen.find(addressTitle));
        if (!address.empty()) {
            ASSERT_TRUE(m_screen.typeInto(addressField, address));
        }
        ASSERT_TRUE(m_screen.click(Control::button("Continue")));
        ASSERT_TRUE(m_screen.find(Control::label(std::string("Jellyfin, ") + SignInServer::serverName)))
            << "the server chip names the probed server";
    }

    // Waits until, since the last listen(), a focus event came from the address field: what a screen
    // reader speaks as "Server address, editable text" on arriving at the address step.
    ::testing::AssertionResult focusNamesTheAddressField()
    {
        const nlohmann::json told = m_screen.request({{"op", "waitEvent"},
                                                      {"type", "object:state-changed:focused"},
                                                      {"detail1", 1},
                                                      {"role", "text"},
                                                      {"name", "Server address"},
                                                      {"timeout", 30}},
                                                     std::chrono::seconds(60));
        if (told.value("ok", false))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no focus event named the address field: " << told.value("error", told.dump());
    }

    mutable SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(RealWindow, theWindowIsInTheTreeAndItsFileMenuClosesIt)
{
    ASSERT_TRUE(launch());
    ASSERT_TRUE(m_screen.find(Control::menuTitle("Ostrel")));
    ASSERT_TRUE(m_screen.click(Control::menuTitle("File")));
    ASSERT_TRUE(m_screen.click(Control::menuItem("Close")));
    // Closing the window quits while nothing plays.
    ASSERT_TRUE(m_app.endsCleanly());
}

TEST_F(RealWindow, aPersonSignsInByPasswordStaysSignedInSignsOutAndSignsInByQuickConnect)
{
    const std::string address = m_server.address().toStdString();

    // A first launch shows the address step, the keyboard on its field, told to a screen reader; the
    // address leads to the Quick Connect page, left for the password page.
    ASSERT_TRUE(m_screen.listen({"object:state-changed:focused"}));
    ASSERT_TRUE(launch());
    EXPECT_TRUE(focusNamesTheAddressField()) << "at launch";
    continueWithAddress(address);
    ASSERT_TRUE(m_screen.find(codeCard));
    ASSERT_TRUE(m_screen.click(Control::button("Use password instead")));

    // A wrong password keeps the password page with its message; the right one signs in.
    ASSERT_TRUE(m_screen.typeInto(Control::field("Username"), SignInServer::userName));
    ASSERT_TRUE(m_screen.typeInto(Control::passwordField("Password"), "wrong horse"));
    ASSERT_TRUE(m_screen.click(Control::button("Sign In")));
    ASSERT_TRUE(m_screen.find(Control::matching("label", "^That username and password didn['\u2019]t work\\.$")));
    ASSERT_TRUE(m_screen.typeInto(Control::passwordField("Password"), SignInServer::password));
    ASSERT_TRUE(m_screen.click(Control::button("Sign In")));

    // The session: its settings show who is signed in, and the way out.
    ASSERT_TRUE(showAccount());
    EXPECT_TRUE(m_screen.find(signOutOf(SignInServer::userName)));
    EXPECT_FALSE(m_screen.isShowing(addressTitle));
    ASSERT_FALSE(requests("GET", "/System/Info/Public").empty()) << "the address was probed";
    const auto attempts = requests("POST", "/Users/AuthenticateByName");
    ASSERT_EQ(attempts.size(), 2u);
    const std::vector<std::string> typed = {"wrong horse", SignInServer::password};
    for (size_t i = 0; i < attempts.size(); ++i) {
        const auto body = nlohmann::json::parse(attempts[i].body, nullptr, false);
        EXPECT_EQ(body.value("Username", ""), SignInServer::userName) << "attempt " << i;
        EXPECT_EQ(body.value("Pw", ""), typed[i]) << "attempt " << i;
    }

    // A relaunch finds the session kept: no sign-in screen, no new sign-in.
    ASSERT_TRUE(m_app.quit());
    ASSERT_TRUE(launch());
    ASSERT_TRUE(showAccount());
    EXPECT_TRUE(m_screen.find(signOutOf(SignInServer::userName)));
    EXPECT_FALSE(m_screen.isShowing(addressTitle));
    EXPECT_EQ(requests("POST", "/Users/AuthenticateByName").size(), 2u);

    // Signing out returns to the address step with the last address in its field, the keyboard on it.
    ASSERT_TRUE(m_screen.listen({"object:state-changed:focused"}));
    ASSERT_TRUE(m_screen.click(signOut));
    ASSERT_TRUE(m_screen.find(addressTitle));
    EXPECT_TRUE(focusNamesTheAddressField()) << "after Sign Out";
    ASSERT_TRUE(m_screen.waitText(addressField, address));

    // "Change server", pressed as a screen reader does (its accessibility action), leaves the Quick
    // Connect page for the address step with the address kept.
    continueWithAddress("");
    ASSERT_TRUE(m_screen.find(codeCard));
    ASSERT_TRUE(m_screen.press(Control::button("Change server")));
    ASSERT_TRUE(m_screen.waitText(addressField, address));

    // Quick Connect: the code on the screen, approved on the server, signs in.
    const size_t startsBefore = requests("POST", "/QuickConnect/Initiate").size();
    continueWithAddress("");
    ASSERT_TRUE(m_screen.find(codeCard));
    const std::optional<std::string> spelled = m_screen.text(codeCard);
    ASSERT_TRUE(spelled.has_value());
    std::string code = spelled->substr(std::string("Quick Connect code: ").size());
    std::erase(code, ' ');
    const auto codes = m_server.codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(code, codes.back()) << "the screen shows the code of the latest Quick Connect start";
    ASSERT_TRUE(m_server.approve(code)) << "the server gave out no code " << code;
    ASSERT_TRUE(showAccount());
    EXPECT_TRUE(m_screen.find(signOutOf(SignInServer::quickConnectUser)));
    EXPECT_EQ(requests("POST", "/QuickConnect/Initiate").size(), startsBefore + 1);
    const auto polls = requests("GET", "/QuickConnect/Connect");
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.back().queryValue("secret"), "quick-connect-secret-" + std::to_string(codes.size()));
    const auto handovers = requests("POST", "/Users/AuthenticateWithQuickConnect");
    ASSERT_EQ(handovers.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(handovers[0].body, nullptr, false).value("Secret", ""),
              "quick-connect-secret-" + std::to_string(codes.size()));

    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
