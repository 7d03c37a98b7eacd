#pragma once
// OutboxStore: the plays of one account that the server has not been told about yet, delivered when
// it can be. Every report is written to the offline index before anything is sent, so plays survive a
// crash, a quit or a long time offline; sending goes oldest first (PlayOutbox::run: the later of the
// server's last-played date and the play's own time) and deletes each report the server answered for.
//
// Two kinds of play come from the player: a play of a downloaded or cached file is queued at once
// (enqueue, then send); a streamed play is reported by the player itself, and the outbox only keeps a
// held copy while that start report is in flight (hold), deletes it when the report got through (drop)
// and makes it sendable when it did not (release). Held copies left by a crash become sendable when
// the next store of the account is made; those of a store still alive in this process (a sign-out and
// a sign-in again while a start report is on its way) stay held until that store drops or releases
// them, and the ones it never answered for become sendable when it goes.
//
// A pass runs when asked (send) and when the network turns from offline to online. A send asked during
// a pass adds one more cycle at its end. A pass that stops on a server error hands the error to
// onServerError and leaves that report and the later ones for the next pass; when the server could not
// be reached (the network may well be up: the server itself is down), the store tries again every
// retryInterval while reports wait, so they go out within seconds once the server answers again.
//
// Beside plays to mark, the outbox keeps the ends of streamed play sessions (holdStop, a report with
// its `stop` set), held while the player's stop report is on its way exactly as a play is held while
// its start report is: dropped when the server answered, sendable when it did not, when the store goes
// first, or at the next launch when the process ended before the answer (a quit that could not wait
// for it). They go out as stop reports of their session.
//
// A report the index fails to store is kept in memory (unsaved, sent from there, written again at the
// start of each pass) and hasUnsavedReports says so until the index has taken it.
//
// After stop() the watcher is gone and a pass still running reports nothing more: no error goes to
// onServerError and onServerReached is not called (its outcomes are still written to the index).
// It is the player's ReportOutbox. Thread: the main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/playback/PlayReport.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "OstrelStore/ports/ReportOutbox.h"
#endif

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace ostrel {

class OutboxStore : public QObject, public ReportOutbox {
    Q_OBJECT
    Q_PROPERTY(qint64 pendingCount READ pendingCount NOTIFY pendingCountChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool hasUnsavedReports READ hasUnsavedReports NOTIFY hasUnsavedReportsChanged)

public:
    using ServerErrorHandler = std::function<void(const ServerError &)>;

    // Releases the account's reports held by an earlier store no longer alive, counts the pending ones and starts
    // watching the network. The store shares the index: reports made before a sign-out or the app's
    // end hold the store, and it may see their answers after the session has gone. The monitor
    // outlives the store.
    OutboxStore(const Account &account, std::shared_ptr<OfflineIndex> index, std::shared_ptr<MusicServer> server,
                NetworkMonitor &network, ServerErrorHandler onServerError, QObject *parent = nullptr);
    ~OutboxStore() override;

    // The reports waiting to be sent: the account's stored reports that are not held, plus unsaved.
    int64_t pendingCount() const { return m_pendingCount; }
    bool isSending() const { return m_isSending; }
    bool hasUnsavedReports() const { return m_hasUnsavedReports; }
    // Called after each report the server answered for, while the store is not stopped.
    std::function<void()> onServerReached;

    // How long after a pass that could not reach the server the next one starts.
    static constexpr std::chrono::seconds retryInterval{5};

    // Queues a new pending report of the play.
    void enqueue(ItemID item, Date playedAt) override;
    // Stores a new held report of the end of a play session and returns it; as hold() for a play.
    PlayReport holdStop(ItemID item, SessionStop stop, Date at) override;
    // Stores a new held report of the play and returns it; made sendable when the store goes unless
    // dropped or released before.
    PlayReport hold(ItemID item, Date playedAt) override;
    // Deletes the stored report with that id.
    void drop(QUuid id) override;
    // Makes the report sendable (storing it anew when its hold was never stored) and starts a pass.
    void release(PlayReport report) override;
    // One send pass, coalesced with a running one.
    QCoro::Task<void> send() override;
    // Stops watching the network and trying again; a running pass reports nothing more.
    void stop();

    const std::string &accountKey() const { return m_accountKey; }

signals:
    void pendingCountChanged();
    void isSendingChanged();
    void hasUnsavedReportsChanged();

private:
    void watch(bool online);
    void store(const PlayReport &report, bool held);
    PlayReport holdReport(PlayReport report);
    void retryUnsaved();
    void refreshPendingCount();
    void recordOutcome(const PlayReport &report);
    void setSending(bool sending);
    void setHasUnsavedReports(bool value);

    std::string m_accountKey;
    std::shared_ptr<OfflineIndex> m_index;
    std::shared_ptr<MusicServer> m_server;
    ServerErrorHandler m_onServerError;
    QMetaObject::Connection m_watcher;
    bool m_lastOnline = true;
    bool m_stopped = false;
    bool m_sendAgain = false;
    std::vector<PlayReport> m_unsaved;
    std::set<QUuid> m_held; // reports held by hold() or holdStop() and not yet dropped or released
    int64_t m_pendingCount = 0;
    bool m_isSending = false;
    bool m_hasUnsavedReports = false;
    QTimer m_retry;    // the next pass after one that could not reach the server
    TaskScope m_tasks; // the watcher's and the retry's passes; last, so they are cancelled first
};

} // namespace ostrel
