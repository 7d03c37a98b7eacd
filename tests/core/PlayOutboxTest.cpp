// Play reports: order, insert, apply, and the outbox run against scripted server operations.
#include "OstrelCore/playback/PlayOutbox.h"

#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace ostrel;

namespace {

// A fresh UUID is created on each call, so a test that later compares a report keeps the one it
// passed in instead of building it again.
PlayReport report(const char *item, double playedAt)
{
    return PlayReport{QUuid::createUuid(), ItemID::jellyfin(item), Date{playedAt}};
}

// Scripted server operations that record every call; each call yields to the event loop first, so a
// run that did not await one report before the next would show overlapping calls.
struct Script {
    // Keyed by the raw item id. An item without an entry succeeds, so a test scripts just the
    // failures it needs.
    std::map<std::string, ServerError::Kind> fetchFails;
    std::map<std::string, ServerError::Kind> markFails;
    // An item missing here makes the fetch return an absent date, which is how a test scripts an
    // item the server has no play for.
    std::map<std::string, Date> serverDates;
    std::vector<std::string> calls;
    int inFlight = 0;
    int maxInFlight = 0;

    // The counter goes up before the suspension and comes down after it. If a second call started
    // while the first was waiting on its timer, both would be counted and maxInFlight would reach
    // 2. The timer is a local of the coroutine, so it lives in the coroutine frame until the wait
    // is over.
    QCoro::Task<void> yield()
    {
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::chrono::milliseconds(1));
        co_await timer;
        --inFlight;
    }

    PlayOutbox::FetchLastPlayed fetch()
    {
        // The item is taken by value because the coroutine suspends and must own its copy. The
        // captured pointer means the Script has to outlive the task, which holds as long as the
        // task is awaited inside the test.
        return [this](ItemID item) -> QCoro::Task<std::optional<Date>> {
            // The call is logged before the wait and before a scripted failure, so failed calls
            // show up in the log too.
            calls.push_back("fetch " + item.rawValue);
            co_await yield();
            if (const auto fail = fetchFails.find(item.rawValue); fail != fetchFails.end())
                throw ServerError(fail->second);
            if (const auto date = serverDates.find(item.rawValue); date != serverDates.end())
                co_return date->second;
            co_return std::nullopt;
        };
    }
    PlayOutbox::MarkPlayed mark()
    {
        return [this](ItemID item, Date date) -> QCoro::Task<void> {
            // std::to_string writes a double with six decimals, so a date of 10 seconds is logged
            // as "mark a 10.000000".
            calls.push_back("mark " + item.rawValue + " " + std::to_string(date.seconds));
            co_await yield();
            if (const auto fail = markFails.find(item.rawValue); fail != markFails.end())
                throw ServerError(fail->second);
        };
    }
    PlayOutbox::ReportOutcome outcome()
    {
        return [this](PlayReport settled, PlayOutbox::Outcome outcome) -> QCoro::Task<void> {
            calls.push_back(std::string(outcome == PlayOutbox::Outcome::confirmed ? "confirmed " : "dropped ") +
                            settled.item.rawValue);
            co_await yield();
        };
    }

    PlayOutbox::Run run(std::vector<PlayReport> reports)
    {
        // waitFor spins an event loop until the task is done, which the timers in yield() need in
        // order to fire.
        auto task = PlayOutbox::run(std::move(reports), fetch(), mark(), outcome());
        return QCoro::waitFor(task);
    }
};

} // namespace

TEST(PlayOutboxRun, emptyListCallsNothing)
{
    Script script;
    EXPECT_EQ(script.run({}), PlayOutbox::Run{});
    EXPECT_TRUE(script.calls.empty());
}

TEST(PlayOutboxRun, unreachableOnFirstFetchStopsAtOnce)
{
    Script script;
    script.fetchFails["a"] = ServerError::Kind::unreachable;
    const auto run = script.run({report("a", 1), report("b", 2), report("c", 3)});
    EXPECT_TRUE(run.confirmed.empty());
    EXPECT_TRUE(run.dropped.empty());
    EXPECT_EQ(run.stoppedBy, ServerError::unreachable());
    // The single entry shows that b and c were not tried and that no outcome was reported for a.
    EXPECT_EQ(script.calls, std::vector<std::string>{"fetch a"});
}

TEST(PlayOutboxRun, notFoundOnFetchDropsAndGoesOn)
{
    Script script;
    script.fetchFails["b"] = ServerError::Kind::notFound;
    const auto reports = std::vector{report("a", 10), report("b", 20), report("c", 30)};
    const auto run = script.run(reports);
    EXPECT_EQ(run.confirmed, (std::vector{reports[0], reports[2]}));
    EXPECT_EQ(run.dropped, std::vector{reports[1]});
    EXPECT_FALSE(run.stoppedBy);
    // The order of the log matters: the outcome of one report is delivered before the next one is
    // fetched, and b gets no mark call.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"fetch a", "mark a 10.000000", "confirmed a", "fetch b",
                                                      "dropped b", "fetch c", "mark c 30.000000", "confirmed c"}));
    EXPECT_EQ(script.maxInFlight, 1); // one operation at a time
}

TEST(PlayOutboxRun, markFailureStopsWithoutDropping)
{
    // notFound is listed on purpose: from the fetch it drops the report, from the mark it ends the
    // run and leaves the report unsettled.
    for (const auto kind : {ServerError::Kind::notFound, ServerError::Kind::unauthorized}) {
        Script script;
        script.markFails["b"] = kind;
        const auto reports = std::vector{report("a", 1), report("b", 2), report("c", 3)};
        const auto run = script.run(reports);
        EXPECT_EQ(run.confirmed, std::vector{reports[0]});
        EXPECT_TRUE(run.dropped.empty());
        EXPECT_EQ(run.stoppedBy, ServerError(kind));
        // Ending on the mark of b means no outcome was reported for b and c was not fetched.
        EXPECT_EQ(script.calls.back(), "mark b 2.000000");
    }
}

TEST(PlayOutboxRun, sendsTheLaterOfServerDateAndPlayedAt)
{
    Script script;
    script.serverDates["later"] = Date{500};
    script.serverDates["earlier"] = Date{5};
    script.run({report("later", 100), report("earlier", 100), report("none", 100)});
    // A successful report logs three calls (fetch, mark, confirmed), so the mark of report n,
    // counted from 0, sits at index 3n + 1: 1, 4 and 7.
    EXPECT_EQ(script.calls[1], "mark later 500.000000");
    EXPECT_EQ(script.calls[4], "mark earlier 100.000000");
    EXPECT_EQ(script.calls[7], "mark none 100.000000");
}

TEST(PlayOutboxRun, cancellationOfAnOperationPassesThrough)
{
    Script script;
    // This fetch writes nothing to the log, so the empty log at the end proves that neither the
    // mark nor the outcome ran after the cancellation.
    auto cancelled = [&script](ItemID) -> QCoro::Task<std::optional<Date>> {
        co_await script.yield();
        throw CancellationError();
    };
    // QCoro::waitFor does not carry exceptions out, so the check awaits the run itself.
    const std::vector<PlayReport> reports{report("a", 1)};
    // The closure is a named local because its captures live in the closure, not in the coroutine
    // frame; a temporary would be gone before the coroutine resumed.
    auto caught = [&]() -> QCoro::Task<bool> {
        try {
            co_await PlayOutbox::run(reports, cancelled, script.mark(), script.outcome());
        } catch (const CancellationError &) {
            co_return true;
        }
        co_return false;
    };
    auto task = caught();
    EXPECT_TRUE(QCoro::waitFor(task));
    EXPECT_TRUE(script.calls.empty());
}

TEST(PlayOutboxValue, orderedInsertAndApply)
{
    const auto first10 = report("a", 36000);
    const auto nine = report("b", 32400);
    const auto second10 = report("c", 36000);
    PlayOutbox outbox{{first10, nine, second10}};
    // Both reports at 36000 keep their relative order, so the sort has to be stable.
    EXPECT_EQ(outbox.ordered(), (std::vector{nine, first10, second10}));

    PlayOutbox sorted{{nine, first10}};
    const auto alsoTen = report("d", 36000);
    sorted.insert(alsoTen);
    const auto eight = report("e", 28800);
    sorted.insert(eight);
    // An inserted report goes behind those with the same date, which puts alsoTen after first10,
    // while eight moves to the front.
    EXPECT_EQ(sorted.pending, (std::vector{eight, nine, first10, alsoTen}));

    PlayOutbox applied = outbox;
    // Settling a report that is not in the outbox changes nothing, not even the unsorted order of
    // the pending list.
    applied.apply(PlayOutbox::Run{{report("zz", 1)}, {}, std::nullopt});
    EXPECT_EQ(applied, outbox);
    applied.apply(PlayOutbox::Run{{}, {}, ServerError::unreachable()});
    EXPECT_EQ(applied, outbox);
    // Confirmed and dropped reports both leave the list, even when the run was stopped by an
    // error; nine was not settled and stays.
    applied.apply(PlayOutbox::Run{{second10}, {first10}, ServerError::unreachable()});
    EXPECT_EQ(applied.pending, std::vector{nine});
}
