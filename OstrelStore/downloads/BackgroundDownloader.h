#pragma once
// BackgroundDownloader: the one download queue of the process, shared by every account. Download
// stores hand it one job per track with the request to fetch, and follow its events.
//
// Jobs wait in a first-in first-out queue (pending) and run at most maxConcurrent at once (running,
// keyed by file name) as tasks of the transfer session. A transient failure is retried after
// (u + 1) × base × 2^(n-1) seconds while attempts remain; an account whose storage limit refuses a job
// (launchGate) is stopped: its queued jobs are dropped in one limitReached, until clearLimitStop. A job
// that fails because the disk is full (failed with noSpace) starts nothing in its place: the queue
// moves on at the next enqueue or the next job that ends (the store drops what it had queued).
//
// Start-up. Before anything starts, the adoption task
//   1. sweeps the Downloads folder of files that no download record names, but only after a complete,
//      successful read of every account's records (a failed read deletes nothing): a crash between a
//      file landing and its record being written leaves such files;
//   2. lists the session's tasks of the earlier run: one whose job belongs to an account with
//      credentials now (the signed-in account) is adopted and resumed with them; any other (another
//      account's, or without a readable job) is discarded with its partial file, and that account plans
//      it again when it signs in;
//   3. marks the queue adopted and runs the pump.
//
// Landing. When a file has landed, the queue records it in the offline index and only then sends
// saved; when the index does not store the record the file is deleted and the job fails with other.
//
// Duplicates are decided by track id across all accounts. Events reach every live subscription
// (events()), each in the order sent.
//
// One download store or playlist sync store per account at a time: each claims its account here
// (claimAccount); a second claim of the same account fails.
// Thread: the main thread.
#include <QObject>
#include <QPointer>
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/ItemID.h"
#include "OstrelPlatform/async/AsyncQueue.h"
#include "OstrelPlatform/async/BroadcastStream.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelStore/downloads/DownloadDelegate.h"
#include "OstrelStore/downloads/DownloadEvent.h"
#include "OstrelStore/transfer/TransferSession.h"
#endif

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class OfflineIndex;

class BackgroundDownloader final : public QObject {
    Q_OBJECT
public:
    using Job = DownloadJob;
    using Subscription = BroadcastStream<DownloadEvent>::Subscription;

    static constexpr const char *sessionIdentifier = "dev.tolvane.ostrel.downloads";
    // The journal folder of the transfer session, beside the index's Downloads folder.
    static constexpr const char *transfersFolderName = "Transfers";

    struct Options {
        bool allowsCellular = true;
        std::optional<int64_t> maxConcurrent = 4; // none: no limit
        DownloadRetry retry{};
        // Waits out a back-off of that many seconds; by default on the boot clock (runs on in suspend).
        std::function<QCoro::Task<void>(double seconds, CancelToken token)> sleep;
        // A unit value in [0, 1); by default from the system's random source.
        std::function<double()> random;
        // The credential header fields of the account when it is the signed-in one, else none: what a
        // task of an earlier run is resumed with.
        std::function<std::optional<HttpHeaders>(const std::string &accountKey)> credentials;
        // Makes the transfer session around the delegate; by default a TransferService journalling in
        // "Transfers" beside the index's Downloads folder.
        std::function<std::unique_ptr<TransferSession>(std::shared_ptr<TransferDelegate>)> makeSession;
    };

    BackgroundDownloader(OfflineIndex &index, Options options, QObject *parent = nullptr);
    ~BackgroundDownloader() override;

    // A new subscription to every event sent from now on.
    Subscription events();
    void enqueue(Job job, TransferRequest request);
    bool hasJob(const ItemID &track) const;
    bool moveToFront(const ItemID &track);
    // Once the earlier run's tasks are adopted: the running jobs, then the queued ones.
    QCoro::Task<std::vector<Job>> jobs();
    void setAllowsCellular(bool allows, const std::string &accountKey);
    // Removes every queued job the predicate accepts (called once per queued job, head first).
    void removeQueued(const std::function<bool(const Job &)> &predicate);
    void clearLimitStop(const std::string &accountKey);

    // Asked before a queued job starts, with the job and the jobs running now; false stops its account.
    std::function<bool(const Job &, const std::vector<Job> &)> launchGate;
    // Asked before a transient failure is retried.
    std::function<bool()> allowsRetry = [] { return true; };

    bool isAdopted() const { return m_adopted; }
    bool isLimitStopped(const std::string &accountKey) const { return m_limitStopped.contains(accountKey); }
    std::size_t runningCount() const { return m_running.size(); }
    std::size_t pendingCount() const { return m_pending.size(); }

    // Claims the account for one store; throws std::logic_error when another store holds it.
    class AccountClaim {
    public:
        AccountClaim() = default;
        AccountClaim(AccountClaim &&other) noexcept;
        AccountClaim &operator=(AccountClaim &&other) noexcept;
        ~AccountClaim();

    private:
        friend class BackgroundDownloader;
        AccountClaim(BackgroundDownloader *owner, std::string account);
        QPointer<BackgroundDownloader> m_owner;
        std::string m_account;
    };
    AccountClaim claimAccount(const std::string &accountKey);

private:
    struct Entry {
        Job job;
        std::optional<TransferRequest> request;
        int64_t failures = 0;
    };

    void pump();
    void start(Entry &entry);
    void handle(SessionEvent event);
    void handleSaved(SessionEvent::Saved saved);
    void handleFailed(SessionEvent::Failed failed);
    void adopt(const std::vector<std::pair<int64_t, Job>> &tasks);
    void restart(const std::string &fileName);
    void ended(const std::string &fileName);
    void broadcast(DownloadEvent event);
    std::vector<Job> runningJobs() const;
    QCoro::Task<void> consume(CancelToken token);
    QCoro::Task<void> adoption(CancelToken token);
    QCoro::Task<void> backOff(std::string fileName, double seconds, CancelToken token);
    QCoro::Task<void> replaceForCellular(bool allows, std::string accountKey, CancelToken token);

    OfflineIndex &m_index;
    Options m_options;
    std::shared_ptr<AsyncQueue<SessionEvent>> m_sessionEvents;
    std::shared_ptr<DownloadDelegate> m_delegate;
    std::unique_ptr<TransferSession> m_session;
    BroadcastStream<DownloadEvent> m_listeners;
    std::vector<Entry> m_pending;
    std::map<std::string, Entry> m_running;
    bool m_adopted = false;
    std::set<std::string> m_endedBeforeAdoption;
    std::vector<OneShot<bool>::Sender> m_adoptionWaiters;
    std::map<std::string, int64_t> m_taskIDs;
    std::set<std::string> m_limitStopped;
    std::set<std::string> m_claimed;
    TaskScope m_scope; // last: cancels the tasks before the members they use go
};

} // namespace ostrel
