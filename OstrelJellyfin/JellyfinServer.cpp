/*
 * Sets up the Jellyfin server object and passes its general requests to a shared client.
 * Construction fills in missing loaders first and then freezes the options in a const client,
 * which the operations share by pointer. A variant with another priority is therefore made from a
 * copy of the client, not by changing it.
 */
#include "OstrelJellyfin/JellyfinServer.h"

#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/ThreadHttpLoader.h"
#include "OstrelPlatform/http/HttpLoader.h"

#include <ostream>

namespace ostrel {

namespace {

// Audio loaders fall back to the caller's matching loader, else to a ThreadHttpLoader each. If
// only loader is given, audioLoader reuses it, audioStreamLoader gets a new ThreadHttpLoader and
// streamLoader a new HttpLoader.
JellyfinLoaders withDefaults(JellyfinLoaders loaders)
{
    std::shared_ptr<HttpLoading> fallback;
    // Creates the HttpLoader on first need, so two missing loaders share one and none is made when
    // both are given.
    auto defaultLoader = [&fallback] {
        if (!fallback)
            fallback = std::make_shared<HttpLoader>();
        return fallback;
    };
    // Noted before any default goes in; afterwards the pointers no longer tell what the caller
    // gave.
    const bool loaderGiven = loaders.loader != nullptr;
    const bool streamLoaderGiven = loaders.streamLoader != nullptr;
    if (!loaders.audioLoader)
        loaders.audioLoader = loaderGiven ? loaders.loader : std::make_shared<ThreadHttpLoader>();
    if (!loaders.audioStreamLoader)
        loaders.audioStreamLoader = streamLoaderGiven ? loaders.streamLoader : std::make_shared<ThreadHttpLoader>();
    if (!loaders.loader)
        loaders.loader = defaultLoader();
    if (!loaders.streamLoader)
        loaders.streamLoader = defaultLoader();
    return loaders;
}

} // namespace

JellyfinServerOptions JellyfinServerOptions::forAccount(const Account &account)
{
    JellyfinServerOptions options;
    options.serverURL = account.serverURL;
    options.token = account.token;
    options.userID = account.userID;
    return options;
}

JellyfinServer::JellyfinServer(JellyfinServerOptions options)
{
    options.loaders = withDefaults(std::move(options.loaders));
    m_client = std::make_shared<const JellyfinClient>(JellyfinClient{std::move(options)});
    m_albumLists = std::make_shared<jellyfin::AlbumLists>();
}

// Takes the client as it is, without filling in loaders.
JellyfinServer::JellyfinServer(JellyfinClientPtr client)
    : m_client(std::move(client)), m_albumLists(std::make_shared<jellyfin::AlbumLists>())
{}

std::shared_ptr<MusicServer> JellyfinServer::backgroundServer() const
{
    auto client = std::make_shared<JellyfinClient>(*m_client);
    // Set while the copy is still mutable; this server's own client keeps its priority. The new
    // server also gets its own AlbumLists, so the two do not join each other's album requests.
    client->priority = HttpRequest::Priority::background;
    return std::shared_ptr<JellyfinServer>(new JellyfinServer(JellyfinClientPtr(std::move(client))));
}

HttpRequest JellyfinServer::makeRequest(QByteArray method, const QByteArray &encodedPath, const QueryItems &query,
                                        std::optional<QByteArray> body, bool authorized) const
{
    return m_client->makeRequest(std::move(method), encodedPath, query, std::move(body), authorized);
}

QCoro::Task<JellyfinAnswer> JellyfinServer::send(HttpRequest request, CancelToken token) const
{
    return jellyfin::send(m_client, std::move(request), std::move(token));
}

std::ostream &operator<<(std::ostream &out, const JellyfinServer &server)
{
    return out << server.description();
}

// --- Artwork ---------------------------------------------------------------------------------------

std::optional<QUrl> JellyfinServer::artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                                   int64_t maxWidth) const
{
    // Only builds the URL and sends nothing. A URL that cannot be built gives none, so the caller
    // sees an item without artwork instead of an error.
    try {
        return m_client->makeURL(endpointPath({"Items", pathSegment(item.rawValue).constData(), "Images", "Primary"}),
                                 {QueryItem{"tag", tag}, QueryItem{"maxWidth", std::to_string(maxWidth)}});
    } catch (const ServerError &) {
        return std::nullopt;
    }
}

} // namespace ostrel
