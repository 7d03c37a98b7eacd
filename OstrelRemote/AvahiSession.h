#pragma once
// AvahiSession: one Avahi client on its own threaded poll (the "Avahi thread"), wrapped once.
//
// Every Avahi object of the session (entry groups, browsers, resolvers) is made, changed and freed
// while the session is locked (lock()), or inside an Avahi callback, which runs on the Avahi thread with
// the lock held. Callbacks must not block and must not call back into their owner directly: they post
// to its thread. Destroying the session stops the Avahi thread first (no callback runs afterwards),
// then frees the client with every object it made, then the poll. Never destroy it on the Avahi thread.
#include <avahi-client/client.h>
#include <avahi-common/thread-watch.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ostrel {

class AvahiSession {
public:
    // Called on the Avahi thread for every state change of the client (the lock is held).
    using StateHandler = std::function<void(AvahiClient *client, AvahiClientState state)>;

    // Connects to the Avahi daemon over the system bus. None, with the reason in *error, when Avahi is
    // not usable (no bus, refused). A daemon that is not running yet, or that restarts, is waited for:
    // the client reports AVAHI_CLIENT_CONNECTING meanwhile (every object made on it is gone then and
    // is made anew once it reports AVAHI_CLIENT_S_RUNNING again).
    static std::unique_ptr<AvahiSession> open(StateHandler onState, std::string *error);
    ~AvahiSession();

    AvahiSession(const AvahiSession &) = delete;
    AvahiSession &operator=(const AvahiSession &) = delete;

    AvahiClient *client() const { return m_client; }

    class Lock {
    public:
        explicit Lock(AvahiThreadedPoll *poll) : m_poll(poll) { avahi_threaded_poll_lock(m_poll); }
        ~Lock() { avahi_threaded_poll_unlock(m_poll); }
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        AvahiThreadedPoll *m_poll;
    };
    [[nodiscard]] Lock lock() const { return Lock(m_poll); }

private:
    AvahiSession() = default;
    static void clientCallback(AvahiClient *client, AvahiClientState state, void *userdata);

    AvahiThreadedPoll *m_poll = nullptr;
    AvahiClient *m_client = nullptr;
    StateHandler m_onState;
    bool m_started = false;
};

} // namespace ostrel
