#pragma once
// Finds controls of the running application in the accessibility tree and acts on them with real
// pointer and key events, as a person would. It speaks JSON lines to tests/e2e/atspi_driver.py (AT-SPI
// through libatspi, input through xdotool), one request at a time, on the calling thread.
//
//   ScreenDriver screen;
//   ASSERT_TRUE(screen.start());
//   ASSERT_TRUE(screen.attach(app.processId()));
//   ASSERT_TRUE(screen.click(Control::button("Continue")));
//   ASSERT_TRUE(screen.find(Control::label("Find your Jellyfin server")));
//
// Every wait is a poll with a bound (the control's timeout, generous for a loaded machine); a wait that
// fails returns an AssertionResult carrying what the tree held then, so a red run explains itself.
// Needs an X display with the AT-SPI bus on the session bus (scripts/test starts both), /usr/bin/python3
// with python3-gi and gir1.2-atspi-2.0, and xdotool.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::test {

// What to look for: a role name of AT-SPI ("push button", "label", "text", "password text", "menu item",
// …) and the exact name, or a regular expression searched in the name. Qt names the roles of its Quick
// items so: a Button is a "push button", a Text with Accessible.StaticText a "label", a TextField a
// "text" (a "password text" when it hides what is typed), a title of the MenuBar a "menu bar".
struct Control {
    std::string role;
    std::optional<std::string> name;
    std::optional<std::string> nameMatch;
    std::optional<std::string> description;
    std::optional<std::string> descriptionMatch; // a regular expression searched in the description
    // A state the control must be in ("focused", "enabled", "checked", …, as the driver names them).
    std::optional<std::string> state;
    int index = 0; // among several matches, in tree order
    std::chrono::milliseconds timeout = std::chrono::seconds(60);

    // The first showing control of this role.
    static Control ofRole(std::string role)
    {
        Control control;
        control.role = std::move(role);
        return control;
    }
    static Control named(std::string role, std::string name)
    {
        Control control;
        control.role = std::move(role);
        control.name = std::move(name);
        return control;
    }
    static Control button(std::string name) { return named("push button", std::move(name)); }
    static Control label(std::string name) { return named("label", std::move(name)); }
    static Control field(std::string name) { return named("text", std::move(name)); }
    // A password field by its placeholder, which its interface gives as its description.
    static Control passwordField(std::string placeholder)
    {
        Control control;
        control.role = "password text";
        control.description = std::move(placeholder);
        return control;
    }
    static Control menuTitle(std::string name) { return named("menu bar", std::move(name)); }
    static Control menuItem(std::string name) { return named("menu item", std::move(name)); }
    // The same control, found only while it is in the state.
    Control in(std::string stateName) const
    {
        Control control = *this;
        control.state = std::move(stateName);
        return control;
    }
    static Control matching(std::string role, std::string pattern)
    {
        Control control;
        control.role = std::move(role);
        control.nameMatch = std::move(pattern);
        return control;
    }
};

class ScreenDriver {
public:
    ScreenDriver();
    ~ScreenDriver();
    ScreenDriver(const ScreenDriver &) = delete;
    ScreenDriver &operator=(const ScreenDriver &) = delete;

    // Starts the driver process; fails with the reason when the display, the AT-SPI bus or a tool is missing.
    ::testing::AssertionResult start();

    // Waits until the process is an application on the AT-SPI bus, then gives its window the keyboard
    // focus (what a window manager does for a new window).
    ::testing::AssertionResult attach(qint64 processId, std::chrono::milliseconds timeout = std::chrono::seconds(90));

    ::testing::AssertionResult find(const Control &control);
    ::testing::AssertionResult waitGone(const Control &control);
    // Moves the pointer to the middle of the control and clicks.
    ::testing::AssertionResult click(const Control &control);
    // Presses the pointer on the middle of one control, moves it in steps to the middle of the other
    // and releases it there (a drag and drop). `startOffsetX` moves the press that many pixels to the
    // right of the first's middle (left when negative): onto the row the control stands in.
    ::testing::AssertionResult drag(const Control &control, const Control &onto, int startOffsetX = 0);
    // The same with the secondary button (a context menu).
    ::testing::AssertionResult rightClick(const Control &control);
    // Runs the control's accessibility "press" action (what a screen reader does).
    ::testing::AssertionResult press(const Control &control);
    // Moves the pointer to the middle of the control and turns the wheel `clicks` notches down (up when
    // negative): what scrolls the view under it.
    ::testing::AssertionResult wheel(const Control &control, int clicks);
    // Clicks into the field, selects what it holds and types the text over it, then checks that the
    // field holds the text (except a password field).
    ::testing::AssertionResult typeInto(const Control &field, const std::string &text);
    ::testing::AssertionResult key(const std::string &keys);
    // Types the text with key events into whatever has the keyboard (nothing is checked after).
    ::testing::AssertionResult type(const std::string &text);
    // Presses `key` (Tab, shift+Tab, Down…) until the control has the keyboard focus, at most `presses`
    // times, as a person walks to a control; fails with the tree when it never does.
    ::testing::AssertionResult walkTo(Control control, const std::string &key = "Tab", int presses = 60);
    ::testing::AssertionResult waitText(const Control &control, const std::string &text);
    // Walks the sign-in screen by password: the server's address, "Continue", "Use password instead ›",
    // the user's name and password, "Sign In". Stops at the first step that fails and names it.
    ::testing::AssertionResult signInByPassword(const std::string &address, const std::string &userName,
                                                const std::string &password);
    // The control's text: what a field holds, the name of anything else; none when it is not found in time.
    std::optional<std::string> text(const Control &control);
    // Whether a showing control matches now (no wait).
    bool isShowing(const Control &control);
    // How often waits look again (0.1 s unless set; a benchmark looks more often).
    ::testing::AssertionResult setPollInterval(std::chrono::milliseconds interval);
    // The application's tree, one node a line.
    std::string dump();

    // Listens to the application's accessibility events as a screen reader does (the bridge sends
    // events only while someone listens): every object, window and focus event unless types are given.
    ::testing::AssertionResult listen(const std::vector<std::string> &types = {});
    // The events counted since listen() or the last call, by type, after those that arrive within
    // settle; none when the driver did not answer.
    struct EventCounts {
        int total = 0;
        std::map<std::string, int> byType;
    };
    std::optional<EventCounts> takeEvents(std::chrono::milliseconds settle = std::chrono::milliseconds(500));
    // Waits until a notification named `text` showed since listen() (or the last takeEvents()): what a
    // screen reader speaks as an announcement.
    ::testing::AssertionResult heard(const std::string &text,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // One request; the answer, or {"ok": false, "error": …} when the driver did not answer in time.
    nlohmann::json request(nlohmann::json message, std::chrono::milliseconds timeout);

private:
    ::testing::AssertionResult run(nlohmann::json message, std::chrono::milliseconds timeout,
                                   nlohmann::json *answer = nullptr);
    static nlohmann::json selector(std::string op, const Control &control);

    QProcess m_process;
    QByteArray m_pending;
};

} // namespace ostrel::test
