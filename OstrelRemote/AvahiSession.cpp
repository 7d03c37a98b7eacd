#include "OstrelRemote/AvahiSession.h"

#include <avahi-common/error.h>

namespace ostrel {

std::unique_ptr<AvahiSession> AvahiSession::open(StateHandler onState, std::string *error)
{
    std::unique_ptr<AvahiSession> session(new AvahiSession);
    session->m_onState = std::move(onState);
    session->m_poll = avahi_threaded_poll_new();
    if (session->m_poll == nullptr) {
        *error = "cannot make the Avahi poll";
        return nullptr;
    }
    int code = 0;
    // AVAHI_CLIENT_NO_FAIL: a daemon that is not running yet (or goes away) puts the client in the
    // connecting state until it (re)appears, instead of failing for good; only a missing bus fails here.
    session->m_client = avahi_client_new(avahi_threaded_poll_get(session->m_poll), AVAHI_CLIENT_NO_FAIL,
                                         &AvahiSession::clientCallback, session.get(), &code);
    if (session->m_client == nullptr) {
        *error = avahi_strerror(code);
        return nullptr;
    }
    if (avahi_threaded_poll_start(session->m_poll) < 0) {
        *error = "cannot start the Avahi thread";
        return nullptr;
    }
    session->m_started = true;
    return session;
}

AvahiSession::~AvahiSession()
{
    if (m_started)
        avahi_threaded_poll_stop(m_poll);
    if (m_client != nullptr)
        avahi_client_free(m_client);
    if (m_poll != nullptr)
        avahi_threaded_poll_free(m_poll);
}

void AvahiSession::clientCallback(AvahiClient *client, AvahiClientState state, void *userdata)
{
    auto *session = static_cast<AvahiSession *>(userdata);
    if (session->m_onState)
        session->m_onState(client, state);
}

} // namespace ostrel
