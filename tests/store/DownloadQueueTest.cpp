// The download queue's own rules over a scripted transfer session: slots, the storage-limit stop,
// retries and their back-off, reordering and adoption. The session's outcomes go through the real
// delegate, as the transfer service's would.
#include "DownloadSupport.h"
#include "tests/support/AwaitBlocking.h"

#include "OstrelPlatform/async/OneShot.h"
#include "OstrelStore/downloads/DownloadDelegate.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Records what the downloader asks of a transfer session and moves no bytes. A test picks each
// outcome itself by calling the kept delegate with a task's info, so the queue reacts through its
// normal path. The fixture below creates this session inside open(), feeds it jobs with enqueue(),
// and reports endings with status() and lost(). Events gather in the rig's shared list, and most
// waiting is done by running the event loop until a condition holds.
class ScriptedSession final : public TransferSession {
public:
    struct Task {
        int64_t id;
        std::string description;
    };

    int64_t createTask(TransferRequest, std::string description) override
    {
        // Ids start at 1 because the counter is raised before use, which leaves 0 free to mean "no
        // task" in taskOf().
        tasks.push_back(Task{++m_next, std::move(description)});
        return m_next;
    }
    void resume(int64_t id, HttpHeaders) override { resumed.push_back(id); }
    void cancel(int64_t id) override { cancelled.push_back(id); }
    void discard(int64_t) override {}
    QCoro::Task<std::vector<TransferTaskInfo>> allTasks() override
    {
        // With holdListing set, the listing parks here until a test sends through the stored
        // sender, which keeps adoption unfinished for as long as the test needs. The sender must
        // be stored before the wait begins, or nothing could release it.
        if (holdListing) {
            OneShot<bool> released(false);
            listingWaiters.push_back(released.sender());
            const CancelToken never;
            co_await released.wait(never);
        }
        co_return earlier;
    }

    // Rebuilds a task's info from the recorded description, as a delegate call needs it. Only
    // tasks created in this session are searched, not those in earlier; an unknown id gives an
    // empty info.
    TransferTaskInfo info(int64_t id) const
    {
        for (const auto &task : tasks)
            if (task.id == id)
                return TransferTaskInfo{id, task.description, TransferTaskState::running, {}, 0};
        return {};
    }

    std::vector<Task> tasks;
    std::vector<int64_t> resumed;
    std::vector<int64_t> cancelled;
    // The answer of allTasks(): tasks a previous run left behind, for the downloader to adopt.
    std::vector<TransferTaskInfo> earlier;
    bool holdListing = false;
    std::vector<OneShot<bool>::Sender> listingWaiters;
    std::shared_ptr<TransferDelegate> delegate;

private:
    int64_t m_next = 0;
};

class DownloadQueueTest : public ::testing::Test {
protected:
    // Builds index, downloader and event collector in that order, since the downloader refers to
    // the index and the collector reads the downloader's events. The session factory and
    // credentials given in options are replaced; a sleep is kept if the test supplied one.
    void open(BackgroundDownloader::Options options = {})
    {
        options.makeSession = [this](std::shared_ptr<TransferDelegate> delegate) {
            auto made = std::make_unique<ScriptedSession>();
            made->delegate = std::move(delegate);
            // Both values are copied when the session is made, so a test must set the fixture's
            // earlier and holdListing before it calls open().
            made->earlier = earlier;
            made->holdListing = holdListing;
            session = made.get();
            return made;
        };
        // Only accountA has credentials here; accountB gets none.
        options.credentials = [](const std::string &account) -> std::optional<HttpHeaders> {
            return account == accountA ? std::optional<HttpHeaders>(HttpHeaders{}) : std::nullopt;
        };
        if (!options.sleep)
            options.sleep = [this](double seconds, CancelToken) -> QCoro::Task<void> {
                // Notes the requested back-off and returns at once, so retries run without real
                // delay and tests can compare the exact waits.
                waits.push_back(seconds);
                co_return;
            };
        rig.index = std::make_unique<OfflineIndex>(rig.base);
        rig.downloader = std::make_unique<BackgroundDownloader>(*rig.index, std::move(options));
        rig.events = std::make_shared<std::vector<DownloadEvent>>();
        rig.scope = std::make_unique<TaskScope>();
        rig.scope->start(collectEvents(rig.downloader->events(), rig.events, rig.scope->token()));
        // A held listing cannot finish adoption until the test releases it, so waiting here would
        // only time out.
        if (!holdListing)
            ASSERT_TRUE(runEventsUntil([&] { return rig.downloader->isAdopted(); }));
    }

    void enqueue(const std::string &raw, const std::string &account = accountA)
    {
        rig.downloader->enqueue(sampleJob(raw, account),
                                sampleRequest(QUrl(QString::fromStdString("http://127.0.0.1:9/" + raw))));
    }

    // The task of that track's latest attempt.
    int64_t taskOf(const std::string &raw) const
    {
        // The loop does not stop at the first match: a retry creates a new task with the same
        // track, and the last one is the current attempt. The result is 0 if the track has no
        // task.
        int64_t id = 0;
        for (const auto &task : session->tasks)
            if (DownloadJob::fromDescription(task.description)->track.id().rawValue == raw)
                id = task.id;
        return id;
    }

    void status(const std::string &raw, int code)
    {
        // An HTTP error is still a finished transfer: the response head carries the code, then the
        // completion arrives without a transport failure.
        session->delegate->didFinishDownloading(session->info(taskOf(raw)), HttpResponseHead{code, {}}, {});
        session->delegate->didComplete(session->info(taskOf(raw)), std::nullopt);
    }
    void lost(const std::string &raw)
    {
        // No response precedes this completion, so the queue sees a transport failure rather than
        // a server answer.
        session->delegate->didComplete(session->info(taskOf(raw)), TransferFailure::connectionLost);
    }
    std::size_t started() const { return session->tasks.size(); }

    QueueRig rig;
    // Not owning: makeSession hands the session's ownership to its caller, so this is valid only
    // while that session lives.
    ScriptedSession *session = nullptr;
    std::vector<double> waits;
    std::vector<TransferTaskInfo> earlier;
    bool holdListing = false;
};

TEST_F(DownloadQueueTest, aFifthJobWaitsForASlotThatABackOffDoesNotFree)
{
    open();
    for (const char *raw : {"a", "b", "c", "d", "e"})
        enqueue(raw);
    EXPECT_EQ(started(), 4u);
    EXPECT_EQ(rig.downloader->pendingCount(), 1u);
    enqueue("a"); // a duplicate, by track id
    EXPECT_EQ(rig.downloader->pendingCount(), 1u);

    lost("a"); // transient: a waits out its back-off in its slot
    // Four first attempts plus one retry make five tasks. Had the back-off given up its slot, e
    // would have been the fifth task and the pending count would have dropped to 0.
    ASSERT_TRUE(runEventsUntil([&] { return started() == 5u; }));
    EXPECT_EQ(DownloadJob::fromDescription(session->tasks.back().description)->track.id().rawValue, "a");
    EXPECT_EQ(rig.downloader->pendingCount(), 1u);
    EXPECT_TRUE(rig.events->empty());

    status("b", 404); // final: e takes the slot
    ASSERT_TRUE(rig.waitForEvents(1));
    EXPECT_EQ(rig.events->front().failed()->error.kind(), ServerError::Kind::notFound);
    EXPECT_EQ(rig.downloader->pendingCount(), 0u);
    EXPECT_EQ(DownloadJob::fromDescription(session->tasks.back().description)->track.id().rawValue, "e");
}

TEST_F(DownloadQueueTest, transientFailuresWaitTheBackOffAndTheThirdIsFinal)
{
    BackgroundDownloader::Options options;
    // A fixed 0 takes the random part out of the back-off, so the waits are exactly 0.25 and 0.5
    // seconds. The third failure adds no wait, because it is final.
    options.random = [] { return 0.0; };
    open(options);
    enqueue("a");
    lost("a");
    ASSERT_TRUE(runEventsUntil([&] { return started() == 2u; }));
    lost("a");
    ASSERT_TRUE(runEventsUntil([&] { return started() == 3u; }));
    lost("a");
    ASSERT_TRUE(rig.waitForEvents(1));
    EXPECT_EQ(waits, (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(rig.events->front().failed()->error.kind(), ServerError::Kind::unreachable);
    EXPECT_EQ(rig.downloader->runningCount(), 0u);

    // A failure of a task that was replaced is not this job's.
    enqueue("b");
    const int64_t first = taskOf("b");
    lost("b");
    ASSERT_TRUE(runEventsUntil([&] { return taskOf("b") != first; }));
    // The stale info carries the same job description as the retry, so only the task id tells them
    // apart. The event count must stay at 1, the failure of a.
    session->delegate->didComplete(session->info(first), TransferFailure::other);
    QueueRig::drainEvents();
    EXPECT_EQ(rig.events->size(), 1u);
}

TEST_F(DownloadQueueTest, theLimitStopsOneAccountInOneEventAndLetsAnotherStart)
{
    open();
    // Slots full first: a job waits while every slot is busy, whatever the gate would say.
    for (const char *raw : {"x1", "x2", "x3", "x4"})
        enqueue(raw, accountB);
    // Refuses accountA whatever is running, so the first free slot triggers that account's stop
    // while accountB's jobs may still start.
    rig.downloader->launchGate = [](const DownloadJob &job, const std::vector<DownloadJob> &running) {
        EXPECT_LE(running.size(), 4u);
        return job.accountKey != accountA;
    };
    enqueue("a1");
    enqueue("b1", accountB);
    enqueue("a2");
    EXPECT_TRUE(rig.events->empty());
    // A 404 is final and frees a slot. The pump then meets a1, stops accountA and drops a1 and a2
    // together, and goes on to start b1.
    status("x1", 404);
    ASSERT_TRUE(rig.waitForEvents(2));
    // The freed slot runs the pump before the failure goes out.
    const DownloadEvent::LimitReached *limit = (*rig.events)[0].limitReached();
    EXPECT_TRUE((*rig.events)[1].failed());
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->account, accountA);
    ASSERT_EQ(limit->cancelled.size(), 2u);
    EXPECT_EQ(limit->cancelled[0].track.id().rawValue, "a1");
    EXPECT_EQ(limit->cancelled[1].track.id().rawValue, "a2");
    EXPECT_TRUE(rig.downloader->hasJob(ItemID::jellyfin("b1"))); // started in the same pass
    EXPECT_EQ(rig.downloader->pendingCount(), 0u);

    // Without a gate, only the remembered stop can refuse a3. The slot of x1 went to b1, so x2
    // must fail as well to free one for a3.
    rig.downloader->launchGate = nullptr;
    status("x2", 404);
    ASSERT_TRUE(rig.waitForEvents(3));
    enqueue("a3"); // still stopped
    ASSERT_TRUE(runEventsUntil([&] { return rig.events->size() >= 4; }));
    ASSERT_TRUE((*rig.events)[3].limitReached());
    EXPECT_EQ((*rig.events)[3].limitReached()->cancelled.at(0).track.id().rawValue, "a3");
    rig.downloader->clearLimitStop(accountA);
    enqueue("a4");
    EXPECT_TRUE(rig.downloader->hasJob(ItemID::jellyfin("a4")));
    EXPECT_EQ(rig.downloader->pendingCount(), 0u);
}

TEST_F(DownloadQueueTest, moveToFrontMovesOnlyAQueuedJob)
{
    open(BackgroundDownloader::Options{.maxConcurrent = 1});
    for (const char *raw : {"a", "b", "c"})
        enqueue(raw);
    EXPECT_FALSE(rig.downloader->moveToFront(ItemID::jellyfin("a"))); // running
    EXPECT_FALSE(rig.downloader->moveToFront(ItemID::jellyfin("z"))); // unknown
    // Success means the job is queued, even if its position does not change.
    EXPECT_TRUE(rig.downloader->moveToFront(ItemID::jellyfin("b")));  // already first
    EXPECT_TRUE(rig.downloader->moveToFront(ItemID::jellyfin("c")));
    // The listing puts the running job first and then the queue in order: a, c, b.
    const auto jobs = awaitBlocking(rig.downloader->jobs());
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].track.id().rawValue, "c");
    EXPECT_EQ(jobs[2].track.id().rawValue, "b");
}

TEST_F(DownloadQueueTest, theJobListingWaitsForAdoptionAndHoldsTheAdoptedJobsFirst)
{
    // The description is the encoded job, from which adoption can restore it without any record in
    // the queue.
    earlier = {TransferTaskInfo{91, encodeJson(sampleJob("old")), TransferTaskState::suspended, {}, 10}};
    holdListing = true;
    open(BackgroundDownloader::Options{.maxConcurrent = 1});
    enqueue("new"); // waits: nothing starts before adoption
    std::optional<std::vector<DownloadJob>> jobs;
    std::exception_ptr error;
    // Started alongside the test instead of awaited, because it cannot finish until the test
    // itself releases the listing further down.
    rig.scope->start(ostrel::test::detail::captureOutcome(rig.downloader->jobs(), &jobs, &error));
    ASSERT_TRUE(runEventsUntil([&] { return session->listingWaiters.size() == 1; }));
    // Gives a listing that wrongly ignored adoption the chance to finish, so the checks below mean
    // something.
    QueueRig::drainEvents();
    EXPECT_FALSE(jobs);
    EXPECT_EQ(started(), 0u);
    session->listingWaiters.front().send(true);
    ASSERT_TRUE(runEventsUntil([&] { return jobs.has_value(); }));
    ASSERT_EQ(jobs->size(), 2u);
    EXPECT_EQ((*jobs)[0].track.id().rawValue, "old");
    EXPECT_EQ((*jobs)[1].track.id().rawValue, "new");
    EXPECT_EQ(session->resumed, std::vector<int64_t>{91}); // the earlier run's task goes on
    EXPECT_EQ(started(), 0u);                              // the adopted job holds the one slot
}

TEST(DownloadRetryTest, theDelayDoublesPerAttemptFromTheUnitValue)
{
    const DownloadRetry retry{3, 0.25};
    struct Row {
        int64_t attempt;
        double unit;
        double seconds;
    };
    // Attempt 2 doubles 0.25 to 0.5, and a unit value of 0.5 stretches that by half to 0.75.
    // Attempts below 1 count as the first. Attempt 64 still gives 0.25 times 2 to the 63rd, while
    // 65 gives 0.
    for (const Row &row : {Row{1, 0, 0.25}, Row{2, 0, 0.5}, Row{2, 0.5, 0.75}, Row{0, 0, 0.25}, Row{-3, 0, 0.25},
                           Row{64, 0, 0.25 * 9223372036854775808.0}, Row{65, 0.5, 0}})
        EXPECT_DOUBLE_EQ(retry.delay(row.attempt, row.unit), row.seconds) << row.attempt;
}

} // namespace

namespace {

TEST(DownloadEventsHandOffTest, aCompletionIsCalledAtOnceOnlyWithinFiveSecondsOfAnUnclaimedFinish)
{
    auto now = std::chrono::steady_clock::time_point{};
    // The clock reads now by reference, so adding to now moves the delegate's time without
    // sleeping.
    DownloadDelegate::setHandOffClock([&] { return now; });
    std::vector<std::string> called;

    DownloadDelegate::finishEvents(); // nobody waits: the finish is noted
    now += std::chrono::seconds(3);
    // Three seconds after the finish the callback runs inside this call, and no id is returned
    // because nothing stays registered.
    EXPECT_FALSE(DownloadDelegate::registerEventsCompletion([&] { called.push_back("early"); }));
    EXPECT_EQ(called, std::vector<std::string>{"early"});

    DownloadDelegate::finishEvents();
    // Six seconds is past the window, so the noted finish no longer counts: both callbacks are
    // registered with ids and wait for the next finishEvents(), which calls them in registration
    // order.
    now += std::chrono::seconds(6);
    const auto first = DownloadDelegate::registerEventsCompletion([&] { called.push_back("first"); });
    const auto second = DownloadDelegate::registerEventsCompletion([&] { called.push_back("second"); });
    EXPECT_TRUE(first && second);
    EXPECT_EQ(called.size(), 1u);
    DownloadDelegate::finishEvents();
    EXPECT_EQ(called, (std::vector<std::string>{"early", "first", "second"}));
    DownloadDelegate::completeEvents(*first); // the time-out finds nothing
    EXPECT_EQ(called.size(), 3u);
    // The clock is shared by the whole process and the test's one refers to a local variable, so
    // it must be replaced before the test returns.
    DownloadDelegate::setHandOffClock([] { return std::chrono::steady_clock::now(); });
}

} // namespace
