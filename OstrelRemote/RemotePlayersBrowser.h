#pragma once
// RemotePlayersBrowser: finds the other play-on players of this account on the local network.
//
// It browses "_ostrel._tcp" through Avahi and keeps one live resolver per (interface, protocol, service
// name); a resolver reports the service's address, port and TXT record again whenever they change. On
// every event `found` is rebuilt from the resolvers' latest results: each TXT record that makes a valid
// RemoteAnnouncement gives a candidate (of any account, version or device), one per device ID,
// preferring an IPv4 address; an IPv6 link-local address gets its interface as scope. The update
// published to subscribers lists the announcements of this account tag and protocol version 1 other
// than this device, as RemoteAnnouncement::matching orders them, and whether discovery is refused:
// Avahi not usable (no daemon, no system bus, refused, or the daemon went away) sets accessDenied until
// browsing works again: a daemon that starts late or restarts is waited for and browsed again as soon
// as it runs, and a client that failed is made anew (after 5 s, 10 s, … at most a minute apart) while
// someone browses. A browse that fails for another reason is logged and does not set accessDenied.
//
// updates(): a new stream that keeps only the newest update and first delivers the current one.
// Browsing starts with the first open stream and stops when the last one is destroyed; `found` is kept
// for the next browsing. endpoint(deviceID): where that player listens (any candidate, also one that is
// not listed), for the link to connect to.
//
// Bounds: at most maxResolvers services are resolved at once; further ones are ignored until others
// go away.
//
// Thread: lives on the thread that made it; updates() and stream destruction happen there. endpoint()
// may be called from any thread. Avahi's callbacks run on the Avahi thread and post to this one.
#ifndef Q_MOC_RUN
#include "OstrelCore/link/RemoteAnnouncement.h"
#include "OstrelCore/link/RemotePlayers.h"
#include "OstrelPlatform/async/LatestValue.h"
#include "OstrelRemote/RemoteEndpoint.h"
#endif

#include <QObject>
#include <QUuid>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {

class RemotePlayersBrowser : public QObject, public RemotePlayers {
    Q_OBJECT
public:
    static constexpr std::size_t maxResolvers = 256;

    RemotePlayersBrowser(QUuid ownDeviceID, std::string accountTag, QObject *parent = nullptr);
    ~RemotePlayersBrowser() override;

    std::unique_ptr<RemotePlayersUpdateStream> updates() override;
    std::optional<RemoteEndpoint> endpoint(const QUuid &deviceID) const;

    // The latest update (what a new stream gets first).
    RemotePlayersUpdate currentUpdate() const { return m_update.get(); }
    bool isBrowsing() const { return m_avahi != nullptr; }

    // One resolved service.
    struct Candidate {
        RemoteAnnouncement announcement;
        RemoteEndpoint endpoint;
    };

private:
    class Stream;
    struct Avahi;

    void streamOpened();
    void streamClosed();
    void startBrowsing();
    void stopBrowsing();
    // Posted by the Avahi thread.
    void foundChanged(std::map<QUuid, Candidate> found);
    void accessChanged(bool denied);
    void sessionFailed();
    void scheduleRetry();
    void publish();

    const QUuid m_ownDeviceID;
    const std::string m_accountTag;
    int m_streams = 0;
    int m_retries = 0;
    bool m_accessDenied = false;
    mutable std::mutex m_foundLock; // guards m_found
    std::map<QUuid, Candidate> m_found;
    LatestValue<RemotePlayersUpdate> m_update;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // streams see the browser go
    std::unique_ptr<Avahi> m_avahi; // declared last: its thread stops before the rest goes
};

} // namespace ostrel
