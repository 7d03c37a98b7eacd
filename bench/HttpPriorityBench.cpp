// Right after sign-in the home page sends a burst of loads (its rows, a line per mix, counts); a
// page the person opens meanwhile sends its first request behind them. Here 36 such loads go to a
// local server on 127.0.0.1 that takes 200 ms per answer, then one foreground request; measured
// (manual time) is how long the foreground request takes to reach the server. Qt sends at most six
// requests to one host at once, so unmarked loads (as the home page sent them before, arg 0) hold
// the foreground request back until most of them are answered; loads marked background (arg 1)
// leave room for it. "homeLoadsMs" is when the last of the loads was answered.
// Run it as: taskset -c 2 build-release/bin/httpPriorityBench
#include "OstrelPlatform/http/HttpLoader.h"
#include "bench/BenchOnce.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace ostrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int homeLoads = 36;
constexpr auto answerTime = std::chrono::milliseconds(200);

// Answers GET /Items after answerTime; notes when a request with n=page arrived.
class SlowServer {
public:
    SlowServer()
    {
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.Get("/Items", [this](const httplib::Request &request, httplib::Response &response) {
            if (request.get_param_value("n") == "page") {
                std::lock_guard lock(m_lock);
                m_pageArrived = Clock::now();
            }
            ++m_arrived;
            std::this_thread::sleep_for(answerTime);
            response.set_content(R"({"Items":[],"TotalRecordCount":0})", "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~SlowServer()
    {
        m_server.stop();
        m_thread.join();
    }

    QUrl url(const std::string &name) const
    {
        return QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(m_port) + "/Items?n=" + name));
    }
    int arrived() const { return m_arrived; }
    std::optional<Clock::time_point> pageArrived()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_pageArrived, std::nullopt);
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_arrived{0};
    std::mutex m_lock; // guards m_pageArrived
    std::optional<Clock::time_point> m_pageArrived;
};

QCoro::Task<void> sendCounted(HttpLoader &loader, HttpRequest request, int &left, Clock::time_point &lastAnswer)
{
    const CancelToken none;
    const HttpResponse response = co_await loader.send(request, none);
    benchmark::DoNotOptimize(response.statusCode);
    lastAnswer = Clock::now();
    --left;
}

void pageRequestBehindHomeLoads(benchmark::State &state)
{
    const bool markedBackground = state.range(0) == 1;
    SlowServer server;
    HttpLoader loader;
    double homeLoadsMs = 0;
    for (auto _ : state) {
        const int arrivedBefore = server.arrived();
        int left = homeLoads + 1;
        Clock::time_point lastHomeAnswer;
        Clock::time_point pageAnswer;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < homeLoads; ++i) {
            HttpRequest request;
            request.url = server.url("home" + std::to_string(i));
            if (markedBackground)
                request.priority = HttpRequest::Priority::background;
            sendCounted(loader, request, left, lastHomeAnswer);
        }
        // The person opens a page once the first loads are out.
        test::runEventsUntil([&] { return server.arrived() - arrivedBefore >= 4; });
        HttpRequest page;
        page.url = server.url("page");
        const Clock::time_point sent = Clock::now();
        sendCounted(loader, page, left, pageAnswer);
        std::optional<Clock::time_point> arrived;
        test::runEventsUntil([&] { return (arrived = server.pageArrived()).has_value(); }, std::chrono::seconds(60));
        test::runEventsUntil([&] { return left == 0; }, std::chrono::seconds(60));
        if (!arrived || left != 0) {
            state.SkipWithError("a request did not come back");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*arrived - sent).count());
        homeLoadsMs = std::chrono::duration<double, std::milli>(lastHomeAnswer - start).count();
    }
    state.counters["homeLoadsMs"] = homeLoadsMs;
    state.SetLabel(markedBackground ? "home loads marked background" : "home loads unmarked (as before)");
}
BENCHMARK(pageRequestBehindHomeLoads)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(ostrel::bench::runs(5))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
