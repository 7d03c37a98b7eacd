// The two waits a person sees first, on the real application: from launch to the sign-in screen shown,
// and from pressing "Sign In" to the session root shown, against the fake Jellyfin on 127.0.0.1.
// "Shown" is when the control appears in the accessibility tree, looked for every 50 ms, so each figure
// includes up to one such step (looking more often slows the application: each look asks it for its
// tree). It needs what the end-to-end tests need: an X display, a session bus with the AT-SPI bus and a
// Secret Service on it; bench/with-desktop gives it a private one. It removes the application's stored
// account before each run.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>

using namespace ostrel::test;

namespace {

using Clock = std::chrono::steady_clock;

const Control addressTitle = Control::label("Find your Jellyfin server");

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Stops the benchmark with the reason when a step fails; true when it succeeded.
bool step(benchmark::State &state, const ::testing::AssertionResult &result)
{
    if (!result)
        state.SkipWithError(result.message());
    return bool(result);
}

bool startDriver(benchmark::State &state, ScreenDriver &screen)
{
    return step(state, screen.start()) && step(state, screen.setPollInterval(std::chrono::milliseconds(50)));
}

void launchToSignInScreen(benchmark::State &state)
{
    SignInServer server;
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(QStringLiteral(OSTREL_APP_BINARY)); // a home of its own: a first launch
        const Clock::time_point start = Clock::now();
        if (!step(state, app.launch()) || !step(state, screen.attach(app.processId())) ||
            !step(state, screen.find(addressTitle)))
            break;
        state.SetIterationTime(secondsSince(start));
        if (!step(state, app.quit()))
            break;
    }
}
BENCHMARK(launchToSignInScreen)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void signInToSessionRoot(benchmark::State &state)
{
    SignInServer server;
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(QStringLiteral(OSTREL_APP_BINARY));
        const bool onPasswordPage =
            step(state, app.launch()) && step(state, screen.attach(app.processId())) &&
            step(state, screen.find(addressTitle)) &&
            step(state, screen.typeInto(Control::ofRole("text"), server.address().toStdString())) &&
            step(state, screen.click(Control::button("Continue"))) &&
            step(state, screen.click(Control::button("Use password instead \u203a"))) &&
            step(state, screen.typeInto(Control::field("Username"), SignInServer::userName)) &&
            step(state, screen.typeInto(Control::passwordField("Password"), SignInServer::password));
        if (!onPasswordPage)
            break;
        const Clock::time_point start = Clock::now();
        if (!step(state, screen.click(Control::button("Sign In"))) ||
            !step(state, screen.find(Control::button("Sign Out"))))
            break;
        state.SetIterationTime(secondsSince(start));
        if (!step(state, app.quit()))
            break;
    }
    step(state, forgetStoredAccount());
}
BENCHMARK(signInToSessionRoot)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
