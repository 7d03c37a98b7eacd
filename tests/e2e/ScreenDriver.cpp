/*
 * Turns calls on controls into JSON requests for a Python child process and its answers into gtest
 * results. An operation builds a message, most often with selector(), and passes it through run()
 * or straight to request(), which writes one line to the child and blocks until one line comes
 * back. The child process and the bytes read from it but not yet used are the state the calls
 * share, so requests go strictly one after another. start() has to succeed before anything else,
 * and attach() comes before looking for an application's controls. Failures come back as values
 * with their reason, so a test can stop with an assertion that explains itself.
 */
#include "tests/e2e/ScreenDriver.h"

#include <QElapsedTimer>
#include <functional>
#include <utility>
#include <vector>

namespace ostrel::test {

namespace {

// Debian's own Python: python3-gi and gir1.2-atspi-2.0 are installed for it (a python3 found first on
// PATH, such as a version manager's, may lack them).
constexpr const char *python = "/usr/bin/python3";
// How long the driver may take beyond a request's own bound (starting Python, one slow tree walk).
constexpr std::chrono::milliseconds answerSlack = std::chrono::seconds(60);

// The driver takes its times as fractional seconds. The count is made a double before the
// division, so 400 ms gives 0.4 where integer division would give 0.
double seconds(std::chrono::milliseconds duration)
{
    return double(duration.count()) / 1000.0;
}

} // namespace

ScreenDriver::ScreenDriver()
{
    // Its standard error (Python's own reports, the trace) goes to the test's.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // waitForReadyRead() in request() waits on the read channel, which has to be the one that
    // carries the answers.
    m_process.setReadChannel(QProcess::StandardOutput);
}

// Asks the child to end by itself first, and kills it only when it is still there after 10 s, so a
// stuck driver holds up the end of a test by about 15 s at most.
ScreenDriver::~ScreenDriver()
{
    // Covers a driver that was never started as well as one that ended or was killed by request().
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("{\"op\":\"quit\"}\n");
    // Qt closes the channel only once the pending bytes are written, so the quit line still goes
    // out before the end of input.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

::testing::AssertionResult ScreenDriver::start()
{
    // True for a variable that is set but empty as well as for one that is not set.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return ::testing::AssertionFailure() << "no X display: scripts/test starts one (Xvfb)";
    m_process.start(QString::fromLatin1(python), {QStringLiteral(OSTREL_E2E_DRIVER)});
    if (!m_process.waitForStarted(20000))
        return ::testing::AssertionFailure() << "the accessibility driver did not start: " << python << " "
                                             << OSTREL_E2E_DRIVER << ": " << m_process.errorString().toStdString();
    // An answer proves that Python found libatspi and reached the accessibility bus.
    nlohmann::json answer;
    auto ready = run({{"op", "applications"}}, std::chrono::seconds(30), &answer);
    if (!ready)
        return ready << "\n(the accessibility driver needs python3-gi, gir1.2-atspi-2.0 and the AT-SPI bus, "
                        "which scripts/test starts)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenDriver::attach(qint64 processId, std::chrono::milliseconds timeout)
{
    auto attached = run({{"op", "attach"}, {"pid", processId}, {"timeout", seconds(timeout)}}, timeout);
    if (!attached)
        return attached << "\n(is the AT-SPI bus running, and was the application started with "
                           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1?)";
    // Focus comes second because it concerns the window of the application just attached. Each of
    // the two requests has the whole timeout to itself, so attach() may take about twice the time
    // it was given.
    return run({{"op", "focusWindow"}, {"timeout", seconds(timeout)}}, timeout);
}

// Only the criteria that were set go into the message; a field left out puts no condition on the
// search. An optional that holds an empty string is still sent, unlike an empty role, so a control
// can be asked for by its empty name.
nlohmann::json ScreenDriver::selector(std::string op, const Control &control)
{
    nlohmann::json message = {{"op", std::move(op)}, {"timeout", seconds(control.timeout)}};
    if (!control.role.empty())
        message["role"] = control.role;
    if (control.name)
        message["name"] = *control.name;
    if (control.nameMatch)
        message["nameMatch"] = *control.nameMatch;
    if (control.description)
        message["description"] = *control.description;
    if (control.descriptionMatch)
        message["descriptionMatch"] = *control.descriptionMatch;
    if (control.state)
        message["state"] = *control.state;
    // Index 0, the first match, is the default and is not sent.
    if (control.index > 0)
        message["index"] = control.index;
    return message;
}

::testing::AssertionResult ScreenDriver::find(const Control &control)
{
    return run(selector("find", control), control.timeout);
}

::testing::AssertionResult ScreenDriver::waitGone(const Control &control)
{
    return run(selector("waitGone", control), control.timeout);
}

::testing::AssertionResult ScreenDriver::click(const Control &control)
{
    return run(selector("click", control), control.timeout);
}

::testing::AssertionResult ScreenDriver::drag(const Control &control, const Control &onto, int startOffsetX)
{
    nlohmann::json message = selector("drag", control);
    if (startOffsetX != 0)
        message["startOffsetX"] = startOffsetX;
    // The target is described by the same fields as any control, so selector() builds it and the
    // two fields that belong to a whole request are taken out again before it is nested.
    nlohmann::json target = selector("find", onto);
    target.erase("op");
    target.erase("timeout");
    message["onto"] = std::move(target);
    // The bound covers the search for both controls: with two default controls 60 s + 60 s, before
    // the slack that request() adds.
    return run(std::move(message), control.timeout + onto.timeout);
}

::testing::AssertionResult ScreenDriver::rightClick(const Control &control)
{
    nlohmann::json message = selector("click", control);
    // Button 3 is the secondary button in X's numbering.
    message["button"] = 3;
    return run(std::move(message), control.timeout);
}

::testing::AssertionResult ScreenDriver::press(const Control &control)
{
    return run(selector("press", control), control.timeout);
}

::testing::AssertionResult ScreenDriver::wheel(const Control &control, int clicks)
{
    nlohmann::json message = selector("wheel", control);
    message["clicks"] = clicks;
    return run(std::move(message), control.timeout);
}

::testing::AssertionResult ScreenDriver::typeInto(const Control &field, const std::string &text)
{
    if (auto clicked = click(field); !clicked)
        return clicked;
    // Selecting what the field holds makes the typed text replace it; without this the new text
    // would be added to the old.
    if (auto cleared = key("ctrl+a"); !cleared)
        return cleared;
    // Typing an empty text sends no key and would leave the old content selected, so BackSpace
    // deletes it instead.
    if (auto typed = text.empty() ? key("BackSpace") : run({{"op", "type"}, {"text", text}}, std::chrono::seconds(60));
        !typed)
        return typed;
    // The keys reached the field (and not another control or window). A password field is not read
    // back: what it holds is not for the accessibility tree.
    if (field.role == "password text")
        return ::testing::AssertionSuccess();
    // The copy keeps the field's search criteria and changes only the time allowed for the text to
    // appear.
    Control typedField = field;
    typedField.timeout = std::chrono::seconds(20);
    return waitText(typedField, text);
}

::testing::AssertionResult ScreenDriver::key(const std::string &keys)
{
    return run({{"op", "key"}, {"keys", nlohmann::json::array({keys})}}, std::chrono::seconds(30));
}

::testing::AssertionResult ScreenDriver::type(const std::string &text)
{
    return run({{"op", "type"}, {"text", text}}, std::chrono::seconds(60));
}

::testing::AssertionResult ScreenDriver::walkTo(Control control, const std::string &key, int presses)
{
    // Any state the caller had set is replaced, since a control carries one state and the walk
    // needs "focused".
    control = control.in("focused");
    control.timeout = std::chrono::milliseconds(400);
    // Looks before it presses, so a control that already has the focus costs no key. With presses
    // = 2 the order is look, press, look, press, and then the longer look below, which judges the
    // last press.
    for (int press = 0; press < presses; ++press) {
        if (find(control))
            return ::testing::AssertionSuccess();
        // The parameter hides the method of the same name, hence this->.
        if (auto pressed = this->key(key); !pressed)
            return pressed;
    }
    control.timeout = std::chrono::seconds(2);
    if (auto found = find(control); found)
        return found;
    return ::testing::AssertionFailure() << key << " pressed " << presses << " times never focused "
                                         << control.name.value_or(control.nameMatch.value_or("")) << "\n"
                                         << dump();
}

::testing::AssertionResult ScreenDriver::waitText(const Control &control, const std::string &text)
{
    nlohmann::json message = selector("waitText", control);
    message["text"] = text;
    return run(std::move(message), control.timeout);
}

// None means the request failed; an empty string means the control was found and the answer held
// no text.
std::optional<std::string> ScreenDriver::text(const Control &control)
{
    nlohmann::json answer;
    if (!run(selector("text", control), control.timeout, &answer))
        return std::nullopt;
    return answer.value("text", std::string());
}

bool ScreenDriver::isShowing(const Control &control)
{
    const nlohmann::json answer = request(selector("findAll", control), std::chrono::seconds(30));
    // The index counts from 0, so index 2 needs at least three nodes. A request that fails also
    // gives false.
    return answer.value("ok", false) && answer.contains("nodes") && answer["nodes"].size() > size_t(control.index);
}

::testing::AssertionResult ScreenDriver::setPollInterval(std::chrono::milliseconds interval)
{
    return run({{"op", "configure"}, {"poll", seconds(interval)}}, std::chrono::seconds(10));
}

std::string ScreenDriver::dump()
{
    const nlohmann::json answer = request({{"op", "dump"}}, std::chrono::seconds(30));
    // Meant for failure messages, so it yields some text in any case: the tree, else the driver's
    // error, else a fixed note.
    return answer.value("tree", answer.value("error", std::string("(no answer)")));
}

::testing::AssertionResult ScreenDriver::listen(const std::vector<std::string> &types)
{
    nlohmann::json message = {{"op", "listen"}};
    if (!types.empty())
        message["events"] = types;
    return run(std::move(message), std::chrono::seconds(30));
}

std::optional<ScreenDriver::EventCounts> ScreenDriver::takeEvents(std::chrono::milliseconds settle)
{
    nlohmann::json answer;
    // The driver spends the settle time before it answers, so that time is added to the bound.
    if (!run({{"op", "events"}, {"settle", seconds(settle)}}, settle + std::chrono::seconds(30), &answer))
        return std::nullopt;
    EventCounts counts;
    counts.total = answer.value("total", 0);
    // Kept in a variable because items() only refers to the object it walks; a temporary would be
    // gone before the loop ran.
    const nlohmann::json byType = answer.value("counts", nlohmann::json::object());
    for (const auto &[type, count] : byType.items())
        counts.byType[type] = count.get<int>();
    return counts;
}

::testing::AssertionResult ScreenDriver::heard(const std::string &text, std::chrono::milliseconds timeout)
{
    // Goes to request() and not run(), so that a failure reads as a missing announcement and not
    // as a raw request.
    const nlohmann::json told = request({{"op", "waitEvent"},
                                         {"type", "object:state-changed:showing"},
                                         {"detail1", 1},
                                         {"role", "notification"},
                                         {"name", text},
                                         {"timeout", seconds(timeout)}},
                                        timeout + std::chrono::seconds(30));
    if (told.value("ok", false))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never announced \"" << text << "\": " << told.value("error", told.dump());
}

nlohmann::json ScreenDriver::request(nlohmann::json message, std::chrono::milliseconds timeout)
{
    if (m_process.state() != QProcess::Running)
        return {{"ok", false}, {"error", "the accessibility driver is not running (its report is above)"}};
    // dump() without an indent writes one line and escapes line breaks inside strings, so the
    // newline added here is the only one and marks the end of the request.
    m_process.write(QByteArray::fromStdString(message.dump() + "\n"));
    QElapsedTimer timer;
    timer.start();
    // The slack lets the driver reach its own time-out first and answer with a reason. A find with
    // the default 60 s is given up here only after 120 s.
    const qint64 bound = (timeout + answerSlack).count();
    while (!m_pending.contains('\n')) {
        const qint64 left = bound - timer.elapsed();
        if (left <= 0 || m_process.state() != QProcess::Running) {
            const std::string stderrText = QString::fromLocal8Bit(m_process.readAllStandardError()).toStdString();
            // A driver left running could still send this answer late, and the next request would
            // take it for its own. Once the process has ended, later requests fail at the first
            // check.
            m_process.kill();
            m_process.waitForFinished(5000);
            return {
                {"ok", false},
                {"error", "the accessibility driver gave no answer to " + message.dump() + " (" + stderrText + ")"}};
        }
        // Waits in slices of at most a second, so the loop soon notices a process that has ended.
        // One read may bring part of a line, which stays in m_pending until its newline arrives.
        if (m_process.waitForReadyRead(int(std::min<qint64>(left, 1000))))
            m_pending += m_process.readAllStandardOutput();
    }
    const qsizetype end = m_pending.indexOf('\n');
    const QByteArray line = m_pending.left(end);
    // Bytes after the newline stay for the next request.
    m_pending.remove(0, end + 1);
    try {
        return nlohmann::json::parse(line.toStdString());
    } catch (const nlohmann::json::exception &) {
        return {{"ok", false}, {"error", "unreadable answer from the accessibility driver: " + line.toStdString()}};
    }
}

::testing::AssertionResult ScreenDriver::run(nlohmann::json message, std::chrono::milliseconds timeout,
                                             nlohmann::json *answer)
{
    // Written out now because the message is moved away on the next line, and a failure quotes it.
    const std::string what = message.dump();
    nlohmann::json got = request(std::move(message), timeout);
    // Filled on failure too, so a caller can look at the error fields.
    if (answer)
        *answer = got;
    if (got.value("ok", false))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure()
                   << got.value("error", std::string("failed")) << "\n  request: " << what;
    // Added only when the driver sent a tree with its failure.
    if (got.contains("tree"))
        failure << "\n  the application's accessibility tree then:\n" << got["tree"].get<std::string>();
    return failure;
}

::testing::AssertionResult ScreenDriver::signInByPassword(const std::string &address, const std::string &userName,
                                                          const std::string &password)
{
    // The steps are lambdas, so nothing happens until the loop below calls them in this order.
    // They capture the arguments by reference, which holds because they run before this method
    // returns. The first step only waits for the screen, so that typing does not begin before it
    // is there.
    const std::vector<std::pair<const char *, std::function<::testing::AssertionResult()>>> steps = {
        {"the server step", [&] { return find(Control::label("Find your Jellyfin server")); }},
        {"typing the address", [&] { return typeInto(Control::ofRole("text"), address); }},
        {"Continue", [&] { return click(Control::button("Continue")); }},
        {"the password choice", [&] { return click(Control::button("Use password instead")); }},
        {"typing the user name", [&] { return typeInto(Control::field("Username"), userName); }},
        {"typing the password", [&] { return typeInto(Control::passwordField("Password"), password); }},
        {"Sign In", [&] { return click(Control::button("Sign In")); }},
    };
    for (const auto &[name, step] : steps) {
        if (auto result = step(); !result)
            return ::testing::AssertionFailure() << "signing in stopped at " << name << ": " << result.message();
    }
    return ::testing::AssertionSuccess();
}

} // namespace ostrel::test
