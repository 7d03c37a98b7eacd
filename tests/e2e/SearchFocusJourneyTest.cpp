// Ctrl+F as a person uses it again and again, on the real application against the fake Jellyfin: every
// press puts the keyboard in the sidebar's search field, not only the first of a session.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class SearchFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
    }

    void TearDown() override
    {
        if (m_app.isRunning()) {
            EXPECT_TRUE(m_app.quit());
        }
        EXPECT_TRUE(forgetStoredAccount());
    }

    // Whether the sidebar's search field holds the keyboard focus now.
    bool searchFieldFocused() { return m_screen.isShowing(Control::field("Search").in("focused")); }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(SearchFocus, everyCtrlFPutsTheKeyboardInTheSearchField)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));

    for (const char *tab : {"Home", "Downloads", "Home"}) {
        SCOPED_TRACE(tab);
        // Somewhere else first: a click on a sidebar entry takes the keyboard from the field.
        ASSERT_TRUE(m_screen.click(Control::button(tab)));
        ASSERT_TRUE(runEventsUntil([&] { return !searchFieldFocused(); }, std::chrono::seconds(10)));
        ASSERT_TRUE(m_screen.key("ctrl+f"));
        EXPECT_TRUE(runEventsUntil([&] { return searchFieldFocused(); }, std::chrono::seconds(10))) << m_screen.dump();
    }
    // And what is typed then is a search.
    ASSERT_TRUE(m_screen.key("ctrl+f"));
    ASSERT_TRUE(m_screen.typeInto(Control::field("Search"), "kind of blue"));
    EXPECT_TRUE(m_screen.find(Control::label("Nothing found for \u201ckind of blue\u201d.")));
    EXPECT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
