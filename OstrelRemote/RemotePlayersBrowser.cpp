/*
 * Turns Avahi's browse and resolve callbacks into the player list that streams read. The first
 * stream starts an Avahi session; its callbacks fill the resolver table on Avahi's thread under
 * the session's lock, and each change is posted as a whole new map to the browser's thread, which
 * stores it, filters it and sets the latest update. m_found is also read from other threads, so it
 * has its own lock; the stream count, retry count and access flag stay on the browser's thread. A
 * client failure is posted the same way and ends in a delayed retry.
 */
#include "OstrelRemote/RemotePlayersBrowser.h"

#include "OstrelCore/link/RemoteTiming.h"
#include "OstrelPlatform/async/Post.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelRemote/AvahiEndpoint.h"
#include "OstrelRemote/AvahiSession.h"
#include "OstrelRemote/RemoteAdvertiser.h"

#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace ostrel {

namespace {

// Each pair is copied into the record, so Avahi's key and value buffers can be freed on every
// turn. An entry without "=" has a null value and is stored as empty text: "a=1" and "b" give a
// the value 1 and b an empty one. A null list gives an empty record.
RemoteAnnouncement::TXTRecord readTXT(AvahiStringList *txt)
{
    RemoteAnnouncement::TXTRecord record;
    for (AvahiStringList *entry = txt; entry != nullptr; entry = avahi_string_list_get_next(entry)) {
        char *key = nullptr;
        char *value = nullptr;
        size_t size = 0;
        if (avahi_string_list_get_pair(entry, &key, &value, &size) != 0)
            continue;
        // A key given twice keeps its first value (RFC 6763, 6.4).
        record.emplace(key, value != nullptr ? std::string(value, size) : std::string());
        avahi_free(key);
        avahi_free(value);
    }
    return record;
}

} // namespace

// Everything the Avahi thread touches; used only under the session's lock.
struct RemotePlayersBrowser::Avahi {
    using Key = std::tuple<AvahiIfIndex, AvahiProtocol, std::string>;
    // Avahi gets a pointer to this object as its resolver's userdata, so it must stay at one
    // address while that resolver lives. An empty result means nothing usable is resolved at
    // present.
    struct Resolver {
        Avahi *owner = nullptr;
        Key key;
        AvahiServiceResolver *resolver = nullptr;
        std::optional<Candidate> result;
    };

    RemotePlayersBrowser *owner = nullptr; // outlives the session: ~RemotePlayersBrowser destroys this first
    std::unique_ptr<AvahiSession> session;
    AvahiServiceBrowser *browser = nullptr;
    std::map<Key, std::unique_ptr<Resolver>> resolvers;

    ~Avahi()
    {
        // The session's thread is stopped first; then the resolvers and the browser go with the client.
        if (session) {
            const auto lock = session->lock();
            for (auto &[key, resolver] : resolvers)
                if (resolver->resolver != nullptr)
                    avahi_service_resolver_free(resolver->resolver);
            resolvers.clear();
            if (browser != nullptr)
                avahi_service_browser_free(browser);
            browser = nullptr;
        }
    }

    // Runs on Avahi's thread. The browser is made only when there is none, so a repeated RUNNING
    // state keeps the present one with its resolvers and merely reports access again.
    void clientState(AvahiClient *client, AvahiClientState state)
    {
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            if (browser == nullptr) {
                browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                    RemoteAdvertiser::serviceType, nullptr, AvahiLookupFlags(0),
                                                    &Avahi::browseCallback, this);
                if (browser == nullptr) {
                    const int error = avahi_client_errno(client);
                    log::warning("remote", std::string("cannot browse: ") + avahi_strerror(error));
                    postAccess(isRefusal(error));
                    return;
                }
            }
            postAccess(false);
            break;
        case AVAHI_CLIENT_CONNECTING:
            // The daemon is not running (yet, or any more): what was found is gone, and the browser is
            // made anew when it is back.
            dropBrowsing();
            postFound();
            postAccess(true);
            break;
        case AVAHI_CLIENT_FAILURE:
            log::warning("remote", std::string("Avahi failed: ") + avahi_strerror(avahi_client_errno(client)));
            dropBrowsing();
            // With the resolvers dropped this posts an empty map, so the players vanish from the
            // list; sessionFailed() then discards the whole session, since a failed client does
            // not recover.
            postFound();
            postFailure();
            break;
        default:
            break;
        }
    }

    // The daemon refuses this client (as opposed to a browse that failed for another reason).
    static bool isRefusal(int error)
    {
        return error == AVAHI_ERR_ACCESS_DENIED || error == AVAHI_ERR_NOT_PERMITTED || error == AVAHI_ERR_NO_DAEMON ||
               error == AVAHI_ERR_DISCONNECTED;
    }

    // Frees each Avahi resolver before the Resolver object it points back to, then clears the
    // browser pointer so that the next RUNNING state makes a new browser.
    void dropBrowsing()
    {
        for (auto &[key, resolver] : resolvers)
            if (resolver->resolver != nullptr)
                avahi_service_resolver_free(resolver->resolver);
        resolvers.clear();
        if (browser != nullptr)
            avahi_service_browser_free(browser);
        browser = nullptr;
    }

    void postFailure()
    {
        // The owner pointer is captured by value, because this Avahi object may be gone by the
        // time the lambda runs on the browser's thread.
        postTo(owner, [owner = owner] { owner->sessionFailed(); });
    }

    void postAccess(bool denied)
    {
        postTo(owner, [owner = owner, denied] { owner->accessChanged(denied); });
    }

    // Rebuilds the whole map instead of patching it, so a removed or failed resolver leaves no
    // stale entry. A player found on two interfaces has two resolvers with one device ID: the
    // first in key order takes the slot, and the second replaces it only when
    // isPreferredEndpoint() prefers it.
    void postFound()
    {
        std::map<QUuid, Candidate> found;
        for (const auto &[key, resolver] : resolvers) {
            if (!resolver->result)
                continue;
            const Candidate &candidate = *resolver->result;
            auto [slot, added] = found.try_emplace(candidate.announcement.deviceID, candidate);
            if (!added && isPreferredEndpoint(candidate.endpoint, slot->second.endpoint))
                slot->second = candidate;
        }
        postTo(owner, [owner = owner, found = std::move(found)]() mutable { owner->foundChanged(std::move(found)); });
    }

    static void browseCallback(AvahiServiceBrowser *browser, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
                               AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<Avahi *>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW: {
            Key key{interface, protocol, name};
            if (self->resolvers.contains(key))
                return;
            if (self->resolvers.size() >= maxResolvers) {
                log::debug("remote", "ignored a player: too many services to resolve");
                return;
            }
            auto resolver = std::make_unique<Resolver>();
            resolver->owner = self;
            resolver->key = key;
            // The address is of the family the service was found on: Avahi also publishes a host's IPv6
            // addresses over IPv4 mDNS, and a player found over IPv4 that listens on IPv4 only would not
            // answer on the IPv6 one.
            resolver->resolver = avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface,
                                                            protocol, name, type, domain, protocol, AvahiLookupFlags(0),
                                                            &Avahi::resolveCallback, resolver.get());
            if (resolver->resolver == nullptr)
                return;
            // Only a resolver that Avahi accepted enters the table, so removal can free it without
            // a null check. Moving the unique_ptr leaves the Resolver at the address given to
            // Avahi.
            self->resolvers.emplace(std::move(key), std::move(resolver));
            break;
        }
        case AVAHI_BROWSER_REMOVE: {
            const auto found = self->resolvers.find(Key{interface, protocol, name});
            if (found == self->resolvers.end())
                return;
            // Freed before the entry is erased, because Avahi's resolver holds a raw pointer to
            // it.
            avahi_service_resolver_free(found->second->resolver);
            self->resolvers.erase(found);
            self->postFound();
            break;
        }
        case AVAHI_BROWSER_FAILURE: {
            // Only the daemon's refusal means discovery is not usable; another failure is logged and
            // browsing is tried anew with the next chooser.
            const int error = avahi_client_errno(avahi_service_browser_get_client(browser));
            log::warning("remote", std::string("browsing failed: ") + avahi_strerror(error));
            if (isRefusal(error))
                self->postAccess(true);
            break;
        }
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
        case AVAHI_BROWSER_ALL_FOR_NOW:
            break;
        }
    }

    static void resolveCallback(AvahiServiceResolver *, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                                const char *, const char *, const char *, const char *, const AvahiAddress *address,
                                uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
    {
        auto *resolver = static_cast<Resolver *>(userdata);
        // Cleared first, so a failed lookup, an invalid TXT record or an unusable address
        // withdraws the earlier candidate; the post at the end publishes that loss too.
        resolver->result.reset();
        if (event == AVAHI_RESOLVER_FOUND && address != nullptr) {
            auto announcement = RemoteAnnouncement::fromTXTRecord(readTXT(txt));
            auto endpoint = endpointFromAvahi(*address, interface, port);
            if (announcement && endpoint)
                resolver->result = Candidate{std::move(*announcement), *endpoint};
        }
        resolver->owner->postFound();
    }
};

class RemotePlayersBrowser::Stream final : public RemotePlayersUpdateStream {
public:
    // The snapshot and the watcher are taken before streamOpened(), because starting to browse can
    // publish a refusal at once, from within this constructor.
    Stream(RemotePlayersBrowser *browser)
        : m_browser(browser), m_first(browser->m_update.get()), m_watcher(browser->m_update.watch())
    {
        browser->streamOpened();
    }
    ~Stream() override
    {
        if (m_browser)
            m_browser->streamClosed();
    }

    QCoro::Task<std::optional<RemotePlayersUpdate>> next(CancelToken token) override
    {
        // The exchange empties m_first, so the snapshot is given once and later calls wait on the
        // watcher.
        if (m_first)
            return firstTask(std::exchange(m_first, std::nullopt));
        return m_watcher.next(std::move(token));
    }

private:
    // Takes the update by value, so the coroutine's frame owns it and the task does not depend on
    // the stream.
    static QCoro::Task<std::optional<RemotePlayersUpdate>> firstTask(std::optional<RemotePlayersUpdate> update)
    {
        co_return update;
    }

    QPointer<RemotePlayersBrowser> m_browser;
    std::optional<RemotePlayersUpdate> m_first;
    LatestValue<RemotePlayersUpdate>::Watcher m_watcher;
};

RemotePlayersBrowser::RemotePlayersBrowser(QUuid ownDeviceID, std::string accountTag, QObject *parent)
    : QObject(parent), m_ownDeviceID(ownDeviceID), m_accountTag(std::move(accountTag))
{}

RemotePlayersBrowser::~RemotePlayersBrowser()
{
    // Reset while the other members and the QObject base still exist, since Avahi's callbacks post
    // through the raw owner pointer until the session ends.
    m_avahi.reset();
}

std::unique_ptr<RemotePlayersUpdateStream> RemotePlayersBrowser::updates()
{
    return std::make_unique<Stream>(this);
}

std::optional<RemoteEndpoint> RemotePlayersBrowser::endpoint(const QUuid &deviceID) const
{
    std::lock_guard lock(m_foundLock);
    const auto found = m_found.find(deviceID);
    if (found == m_found.end())
        return std::nullopt;
    return found->second.endpoint;
}

void RemotePlayersBrowser::streamOpened()
{
    if (++m_streams == 1)
        startBrowsing();
}

void RemotePlayersBrowser::streamClosed()
{
    if (--m_streams == 0)
        stopBrowsing();
}

void RemotePlayersBrowser::startBrowsing()
{
    auto avahi = std::make_unique<Avahi>();
    avahi->owner = this;
    // The callback can run before open() returns, so it gets a raw pointer to an object whose
    // owner is already set; later moves of the unique_ptr do not change that address.
    Avahi *raw = avahi.get();
    std::string error;
    auto session = AvahiSession::open(
        [raw](AvahiClient *client, AvahiClientState state) { raw->clientState(client, state); }, &error);
    if (!session) {
        log::warning("remote", "cannot browse: Avahi is not usable: " + error);
        // The client callback may already have posted; the failure decides.
        accessChanged(true);
        scheduleRetry();
        return;
    }
    {
        const auto lock = session->lock();
        avahi->session = std::move(session);
    }
    m_avahi = std::move(avahi);
}

// The last update stays as it is. The retry count starts over, and a retry timer still pending
// does nothing unless a stream is open again by then.
void RemotePlayersBrowser::stopBrowsing()
{
    m_avahi.reset();
    m_retries = 0;
}

// Runs on the browser's thread, so the failed session is destroyed outside the callback that
// reported it. m_avahi must be empty when the retry fires, or the timer would skip it.
void RemotePlayersBrowser::sessionFailed()
{
    m_avahi.reset();
    accessChanged(true);
    scheduleRetry();
}

// Each call raises the count before using it: the 1st gives 5 s, the 2nd 10 s, the 12th 60 s, and
// the 13th would give 65 s but is cut to 60. stopBrowsing() and a report of working access set the
// count back to 0.
void RemotePlayersBrowser::scheduleRetry()
{
    // While someone browses, Avahi is asked again after 5 s, 10 s, … up to a minute apart.
    const auto delay = std::chrono::seconds(std::min(5 * ++m_retries, 60));
    // Both conditions are checked when the timer fires, as the last stream may have closed or a
    // new one may have started a session meanwhile.
    QTimer::singleShot(delay, this, [this] {
        if (m_streams > 0 && !m_avahi)
            startBrowsing();
    });
}

void RemotePlayersBrowser::foundChanged(std::map<QUuid, Candidate> found)
{
    {
        std::lock_guard lock(m_foundLock);
        m_found = std::move(found);
    }
    publish();
}

void RemotePlayersBrowser::accessChanged(bool denied)
{
    if (!denied)
        m_retries = 0;
    m_accessDenied = denied;
    publish();
}

// Copies the announcements under the lock and does the matching and delivery without it, so
// endpoint() calls on other threads wait only for the copy.
void RemotePlayersBrowser::publish()
{
    std::vector<RemoteAnnouncement> announcements;
    {
        std::lock_guard lock(m_foundLock);
        for (const auto &[id, candidate] : m_found)
            announcements.push_back(candidate.announcement);
    }
    RemotePlayersUpdate update;
    for (auto &announcement :
         RemoteAnnouncement::matching(announcements, m_accountTag, m_ownDeviceID, remoteProtocolVersion))
        update.players.push_back(
            RemotePlayerInfo{announcement.name, announcement.deviceID, RemoteReachability::reachable, std::nullopt});
    update.accessDenied = m_accessDenied;
    m_update.set(std::move(update));
}

} // namespace ostrel
