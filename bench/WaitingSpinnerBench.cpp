// The cost of a page that waits: the real application against a fake Jellyfin that signs the person in
// and then answers none of the library's reads (a stopped server), the Albums page opened and left
// showing its spinner. The figure is the processor time the whole application takes while nothing but
// the spinner moves (`cpuPercent`: 100 is one core, all threads counted, read from /proc for the
// measured seconds); a spinner that makes the whole window repaint at every frame shows here.
//
// It needs an X display, a session bus with the AT-SPI bus and a Secret Service on it: bench/with-desktop
// gives it a private one. OSTREL_BENCH_APP names another build of the application to measure (an
// earlier one, for figures side by side); QT_QUICK_BACKEND=software measures the software renderer, and
// without it the window renders with OpenGL (llvmpipe on a virtual display).
#include "bench/AppBenchSupport.h"
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <QFile>
#include <QList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace ostrel::test;
using namespace ostrel::bench;

namespace {

constexpr auto measured = std::chrono::seconds(5);

// The processor time the process has taken so far (user and system, all threads), in seconds.
std::optional<double> processorSeconds(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name (field 2) may hold blanks: the fields counted from after its closing parenthesis.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the command name.
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void waitingPage(benchmark::State &state)
{
    SignInServer server;
    server.fake().setFallback([](const FakeJellyfin::Request &request) {
        FakeJellyfin::Response held = FakeJellyfin::Response::json(R"({"Items":[],"TotalRecordCount":0})");
        if (request.method != "GET")
            held = FakeJellyfin::Response::withStatus(204);
        held.delay = std::chrono::hours(1);
        return held;
    });
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    double percent = 0;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(appBinary());
        if (!launchAndSignIn(state, app, screen, server, Control::named("heading", "Music")) ||
            !step(state, screen.click(Control::button("Albums"))) ||
            !step(state, screen.find(Control::named("heading", "Albums"))) ||
            !step(state, screen.find(Control::ofRole("animation"))))
            break;
        // The page settles (its first frames, the accessibility tree's questions) before the measure.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto before = processorSeconds(app.processId());
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(measured);
        const auto after = processorSeconds(app.processId());
        const double seconds = secondsSince(start);
        if (!before || !after) {
            state.SkipWithError("the application's processor time cannot be read");
            break;
        }
        percent = 100.0 * (*after - *before) / seconds;
        state.SetIterationTime(seconds);
        if (!step(state, app.quit()))
            break;
    }
    state.counters["cpuPercent"] = percent;
    step(state, forgetStoredAccount());
}
BENCHMARK(waitingPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
