/*
 * Keeps one DNS-SD registration in step with the service last given to publish(). Work is split
 * between two threads: the owner's thread holds the wanted service, the state and the retry count,
 * while Avahi's callbacks run on their own thread and work on the nested Avahi struct. The
 * session's lock guards that struct when publish() changes a live registration, and results travel
 * back through post() into setState(). A client callback leads to registerService(), whose group
 * callback then reports success, a collision or a failure. After a failure the whole session is
 * dropped and opened again instead of being repaired.
 */
#include "OstrelRemote/RemoteAdvertiser.h"

#include "OstrelPlatform/async/Post.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelRemote/AvahiSession.h"

#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include <QTimer>

#include <algorithm>

namespace ostrel {

namespace {

struct StringListDeleter {
    void operator()(AvahiStringList *list) const { avahi_string_list_free(list); }
};
using StringList = std::unique_ptr<AvahiStringList, StringListDeleter>;

// Each add puts the new pair at the head and returns the new head, so list must be reassigned
// every time, and keys a, b end up as b, a. An empty map gives a null pointer, which Avahi reads
// as an empty list.
StringList makeTXT(const std::map<std::string, std::string> &txt)
{
    AvahiStringList *list = nullptr;
    for (const auto &[key, value] : txt)
        list = avahi_string_list_add_pair(list, key.c_str(), value.c_str());
    return StringList(list);
}

} // namespace

// Everything the Avahi thread touches; used only under the session's lock.
struct RemoteAdvertiser::Avahi {
    RemoteAdvertiser *owner = nullptr; // outlives the session: ~RemoteAdvertiser destroys this first
    std::unique_ptr<AvahiSession> session;
    AvahiEntryGroup *group = nullptr; // freed with the client
    AvahiClient *client = nullptr;
    bool running = false;
    std::optional<Service> service;
    std::string name; // the name asked for: the service's, or Avahi's alternative after a collision

    // Called on the Avahi thread, so it must not touch the owner's members itself. The lambda
    // carries copies of the state and name, because name may change again before the owner's
    // thread runs it.
    void post(State state, std::string registeredName = {})
    {
        postTo(owner, [owner = owner, state, registeredName] { owner->setState(state, registeredName); });
    }

    // Follows the daemon's state. Registration happens only in RUNNING; the other cases clear
    // running, so a publish() that arrives meanwhile just stores its service and the next RUNNING
    // registers it.
    void clientState(AvahiClient *c, AvahiClientState state)
    {
        // Avahi can make the first callback before the call that creates the client has returned,
        // so the pointer is taken from the argument.
        client = c;
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            running = true;
            registerService();
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            running = false;
            // The service records refer to the host name, which is itself being settled here.
            // Reset drops the entries but keeps the group for the RUNNING that follows.
            if (group != nullptr)
                avahi_entry_group_reset(group);
            break;
        case AVAHI_CLIENT_FAILURE:
            running = false;
            log::warning("player", std::string("Avahi failed: ") + avahi_strerror(avahi_client_errno(c)));
            post(State::unavailable);
            break;
        case AVAHI_CLIENT_CONNECTING:
            // No daemon (yet, or any more): the entry group went with it; the service is registered
            // anew once the daemon runs.
            running = false;
            if (group != nullptr) {
                avahi_entry_group_free(group);
                // registerService() tells by the null pointer that it must create a group on the
                // new connection; a stale pointer would be reset after being freed.
                group = nullptr;
            }
            post(State::registering);
            break;
        }
    }

    // Registers the stored service from scratch under name, which may already be an alternative.
    // Success is not known on return: it arrives later in groupCallback() as ESTABLISHED.
    void registerService()
    {
        if (!running || !service || client == nullptr)
            return;
        // A reused group is emptied first, otherwise the entries of the previous registration
        // would still be in it when the new ones are added.
        if (group == nullptr)
            group = avahi_entry_group_new(client, &Avahi::groupCallback, this);
        else
            avahi_entry_group_reset(group);
        if (group == nullptr) {
            log::warning("player", std::string("cannot advertise: ") + avahi_strerror(avahi_client_errno(client)));
            post(State::unavailable);
            return;
        }
        for (;;) {
            const StringList txt = makeTXT(service->txt);
            const int result = avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                                    AvahiPublishFlags(0), name.c_str(), serviceType,
                                                                    nullptr, nullptr, service->port, txt.get());
            // This result means the name clashes with a service registered on this same host. A
            // clash with another host shows up only after the commit, as a group collision. With
            // "NAME" taken, the next round tries "NAME #2", then "NAME #3".
            if (result == AVAHI_ERR_COLLISION) {
                takeAlternativeName();
                continue;
            }
            if (result < 0 || avahi_entry_group_commit(group) < 0) {
                log::warning("player", std::string("cannot advertise: ") + avahi_strerror(result));
                post(State::unavailable);
            }
            return;
        }
    }

    // Only name changes; service->name keeps what was asked for, so a repeated publish() of the
    // same service still compares equal and does not undo the alternative.
    void takeAlternativeName()
    {
        char *alternative = avahi_alternative_service_name(name.c_str());
        log::info("player", "the advertised name is taken, now " + std::string(alternative));
        name = alternative;
        // The string was allocated by Avahi, so it goes back through Avahi's own free, after name
        // has copied it.
        avahi_free(alternative);
    }

    // Changes the TXT record of the registered service in place (no withdrawal).
    void updateTXT()
    {
        // Nothing is lost by returning here: the caller has already stored the new service, and
        // registerService() reads its TXT record once the client runs.
        if (!running || group == nullptr || !service)
            return;
        const StringList txt = makeTXT(service->txt);
        if (avahi_entry_group_update_service_txt_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                        AvahiPublishFlags(0), name.c_str(), serviceType, nullptr,
                                                        txt.get()) < 0)
            registerService();
    }

    static void groupCallback(AvahiEntryGroup *g, AvahiEntryGroupState state, void *userdata)
    {
        auto *self = static_cast<Avahi *>(userdata);
        // The first call can come from inside avahi_entry_group_new, before registerService() has
        // assigned its result.
        self->group = g;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            self->post(State::established, self->name);
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            self->takeAlternativeName();
            // The name has to change first, since registerService() resets the group and adds the
            // service again under the current name.
            self->registerService();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            log::warning("player", std::string("the advertisement failed: ") +
                                       avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g))));
            self->post(State::unavailable);
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }
};

RemoteAdvertiser::RemoteAdvertiser(QObject *parent) : QObject(parent) {}

RemoteAdvertiser::~RemoteAdvertiser()
{
    m_avahi.reset();
}

// Chooses the smallest change that does the job: nothing for an identical service, a TXT update
// when name and port are the same, a new registration on the open session otherwise, and a new
// session when there is none or the last one failed.
void RemoteAdvertiser::publish(Service service)
{
    // In the unavailable state even an identical service goes on, which is what the retry timer in
    // setState() relies on.
    if (m_service == service && m_state != State::unavailable)
        return;
    // Compared before m_service is overwritten below; afterwards it would always be true outside
    // the unavailable state.
    const bool sameName = m_service && m_service->name == service.name && m_service->port == service.port &&
                          m_state != State::unavailable;
    m_service = service;
    if (!m_avahi || m_state == State::unavailable) {
        m_avahi.reset();
        auto avahi = std::make_unique<Avahi>();
        // Owner, service and name are filled in before the session opens, because a callback may
        // use them before open() returns.
        avahi->owner = this;
        avahi->service = service;
        avahi->name = service.name;
        std::string error;
        // The callback keeps a plain pointer. It stays valid when the unique_ptr moves into
        // m_avahi, as the object itself does not move.
        Avahi *raw = avahi.get();
        avahi->session = AvahiSession::open(
            [raw](AvahiClient *client, AvahiClientState state) { raw->clientState(client, state); }, &error);
        if (!avahi->session) {
            log::warning("player", "cannot advertise: Avahi is not usable: " + error);
            setState(State::unavailable, {});
            return;
        }
        m_avahi = std::move(avahi);
        ++m_registrations;
        setState(State::registering, {});
        return;
    }
    // From here on the Avahi thread may be reading service and name, so both are changed under the
    // lock.
    const auto lock = m_avahi->session->lock();
    m_avahi->service = service;
    if (sameName) {
        m_avahi->updateTXT();
        return;
    }
    m_avahi->name = service.name;
    ++m_registrations;
    m_avahi->registerService();
    m_state = State::registering;
}

void RemoteAdvertiser::withdraw()
{
    // Cleared before anything else so that a retry timer still pending finds no wanted service and
    // does nothing.
    m_service.reset();
    m_avahi.reset();
    setState(State::idle, {});
}

// Runs on the owner's thread, for its own calls and for those posted by Avahi. The name is
// replaced every time, so any state reported without a name clears it.
void RemoteAdvertiser::setState(State state, const std::string &registeredName)
{
    m_registeredName = registeredName;
    if (state == State::established)
        m_retries = 0;
    // Only the step into unavailable starts a timer; repeated failure reports while already there
    // do not add more. The count goes back to zero once the service is established.
    if (state == State::unavailable && m_service && m_state != State::unavailable) {
        // Avahi is asked again after 5 s, 10 s, … at most a minute apart, while the service is wanted.
        const auto delay = std::chrono::seconds(std::min(5 * ++m_retries, 60));
        QTimer::singleShot(delay, this, [this] {
            // The service may have been withdrawn, or published again with success, while the
            // timer ran.
            if (m_service && m_state == State::unavailable)
                publish(*m_service);
        });
    }
    // A repeated established still goes out, because the registered name may differ from the one
    // before.
    if (m_state == state && state != State::established)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace ostrel
