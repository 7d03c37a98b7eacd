#pragma once
// RemoteAdvertiser: the DNS-SD advertisement of this device as a play-on player: service type
// "_ostrel._tcp" in the default domain, on every interface the Avahi daemon serves.
//
// publish() registers the service, or changes it; a publish identical to the current one (same name,
// port and TXT record) does nothing, because re-registering makes the player vanish from choosers and
// reappear. When another host holds the name, Avahi's alternative name ("NAME #2") is taken: controllers
// identify players by the TXT id, not by the service name. withdraw() removes the advertisement.
// A daemon that is not running yet, or restarts, is waited for (state() `registering`) and the service
// registered anew once it runs. When Avahi cannot be used at all (no system bus, the client failed)
// the failure is logged, state() is `unavailable`, and publishing is tried again after 5 s, 10 s, … at
// most a minute apart, or at the next publish().
//
// Thread: lives on its owner's thread; Avahi's callbacks post to it.
#ifndef Q_MOC_RUN
#include "OstrelCore/link/RemoteAnnouncement.h"
#endif

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class AvahiSession;

class RemoteAdvertiser : public QObject {
    Q_OBJECT
public:
    inline static const char *serviceType = "_ostrel._tcp";

    struct Service {
        std::string name;
        uint16_t port = 0;
        std::map<std::string, std::string> txt;
        bool operator==(const Service &) const = default;
    };
    enum class State { idle, registering, established, unavailable };

    explicit RemoteAdvertiser(QObject *parent = nullptr);
    ~RemoteAdvertiser() override;

    void publish(Service service);
    void withdraw();

    State state() const { return m_state; }
    // The name the service is registered under (Avahi's alternative after a collision); empty until
    // established.
    const std::string &registeredName() const { return m_registeredName; }
    // How many times the service was (re-)registered: tests see that an identical publish changes nothing.
    int registrations() const { return m_registrations; }

signals:
    void stateChanged(ostrel::RemoteAdvertiser::State state);

private:
    struct Avahi;
    void setState(State state, const std::string &registeredName);

    std::optional<Service> m_service;
    State m_state = State::idle;
    std::string m_registeredName;
    int m_registrations = 0;
    int m_retries = 0;
    std::unique_ptr<Avahi> m_avahi; // declared last: its thread stops before the rest goes
};

} // namespace ostrel
