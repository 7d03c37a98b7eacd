/*
 * Serves an artist page from the stored detail, else the last fetched one, else the seed. load()
 * fills m_fetched and m_topTracks from the server or the downloads, and the setters for these and
 * for the state end in bumpRevision(), which refills both row lists and signals. Derived values
 * are worked out from detail() at each read, so they need no cache of their own. Playing,
 * queueing, downloads and favourites are passed on to the Player or the LibraryContext, with void
 * methods that start those tasks in m_tasks for QML. Loads may overlap, and a server reply counts
 * only while its number is still m_generation.
 */
#include "OstrelScreens/library/artist/ArtistModel.h"
#include "OstrelScreens/artwork/ArtworkValue.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelUI/table/TrackValues.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

ArtistModel::ArtistModel(Artist seed, LibraryContext context, QObject *parent)
    : QObject(parent), m_seed(std::move(seed)), m_context(std::move(context))
{
    if (m_context.edits)
        connect(m_context.edits.get(), &LibraryEdits::revisionChanged, this, &ArtistModel::bumpRevision);
    // A downloaded detail shows from the start.
    bumpRevision();
}

ArtistModel::~ArtistModel() = default;

// --- derived values ------------------------------------------------------------------------------------

bool ArtistModel::isOnline() const
{
    // Without a download store there is nothing to ask, so the model counts as online and requests
    // are tried.
    return !m_context.downloads || m_context.downloads->isOnline();
}

std::optional<ArtistDetail> ArtistModel::downloadedDetail() const
{
    // The two store cases use downloads without a check, so availability() must name them only
    // while it is set.
    switch (m_context.availability(CollectionRef::artist(m_seed))) {
    case DetailSource::storeFull: {
        std::optional<ArtistDetail> saved = m_context.downloads->savedArtistDetail(m_seed.id);
        // The saved top tracks give way to the last ones the server sent, or to none before its
        // first answer.
        if (saved)
            saved->topTracks = m_topTracks;
        return saved;
    }
    case DetailSource::storeHeld:
        return m_context.downloads->downloadedArtistDetail(m_seed.id);
    case DetailSource::server:
        break;
    }
    return std::nullopt;
}

std::optional<ArtistDetail> ArtistModel::detail() const
{
    if (std::optional<ArtistDetail> stored = downloadedDetail())
        return stored;
    return m_fetched;
}

Artist ArtistModel::artist() const
{
    const std::optional<ArtistDetail> shown = detail();
    return shown ? shown->artist : m_seed;
}

bool ArtistModel::isFavourite() const
{
    const bool own = artist().isFavourite.value_or(false);
    return m_context.edits ? m_context.edits->isFavourite(m_seed.id, own) : own;
}

DownloadState ArtistModel::downloadState() const
{
    return m_context.downloads ? m_context.downloads->downloadState(CollectionRef::artist(artist())) : DownloadState{};
}

std::optional<std::string> ArtistModel::yearsText() const
{
    const std::optional<ArtistDetail> shown = detail();
    return shown ? yearsText(shown->albums) : std::nullopt;
}

std::optional<std::string> ArtistModel::yearsText(const std::vector<Album> &albums)
{
    // Albums without a year are skipped: 2001, none, 1999 and 2004 end with first 1999 and last
    // 2004, shown as a range. A single distinct year is shown alone.
    std::optional<int64_t> first;
    std::optional<int64_t> last;
    for (const Album &album : albums) {
        if (!album.year)
            continue;
        first = std::min(first.value_or(*album.year), *album.year);
        last = std::max(last.value_or(*album.year), *album.year);
    }
    // Both ends are set in the same pass, so testing one covers the other.
    if (!first)
        return std::nullopt;
    if (*first == *last)
        return std::to_string(*first);
    return std::to_string(*first) + " \u2013 " + std::to_string(*last);
}

// --- operations ----------------------------------------------------------------------------------------

QCoro::Task<void> ArtistModel::load(CancelToken token)
{
    // Raised before either path is taken, so a request still out from an earlier load finds its
    // number outdated and drops its reply.
    const int64_t number = ++m_generation;
    // A stored detail makes the page ready before the network is asked. fetch() then renews only
    // the top tracks, and its errors are reported without touching the state.
    if (std::optional<ArtistDetail> stored = downloadedDetail()) {
        setFetched(std::move(stored));
        setState(LoadState::ready);
        co_await fetch(number, std::move(token));
        co_return;
    }
    // On a reload the detail fetched earlier stays on show, so the state does not go back to
    // loading.
    if (!m_fetched)
        setState(LoadState::loading);
    // Offline with nothing fetched, a detail built from the downloads spares the request. When
    // none can be built the request is still made, and its error decides the state.
    if (!isOnline() && !m_fetched && m_context.downloads) {
        if (std::optional<ArtistDetail> built = m_context.downloads->downloadedArtistDetail(m_seed.id)) {
            setFetched(std::move(built));
            setState(LoadState::ready);
            co_return;
        }
    }

    // The request works on locals, so it does not depend on the model surviving the wait; self
    // tells afterwards whether it did.
    const QPointer<ArtistModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    ItemID id = m_seed.id;
    std::optional<ArtistDetail> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->artistDetail(std::move(id), token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || number != m_generation)
        co_return;
    // The token is checked only on the error path here, so an answer that arrived is applied even
    // after a cancellation; fetch() drops it in that case.
    if (answer) {
        // Held apart from m_fetched as well, because downloadedDetail() puts these tracks into a
        // saved detail.
        setTopTracks(answer->topTracks);
        setFetched(std::move(answer));
        setState(LoadState::ready);
        co_return;
    }
    if (token.isCancelled())
        co_return;
    // An answer or a cancellation has returned by now, so failure holds a value. An unreachable
    // server is treated like being offline: a detail built from the downloads is shown and the
    // error goes unreported.
    if (*failure == ServerError::Kind::unreachable && !m_fetched && m_context.downloads) {
        if (std::optional<ArtistDetail> built = m_context.downloads->downloadedArtistDetail(m_seed.id)) {
            setFetched(std::move(built));
            setState(LoadState::ready);
            co_return;
        }
    }
    if (m_context.onServerError)
        m_context.onServerError(*failure);
    // An unauthorized error signs out, which may take the page with it.
    if (self)
        setState(loadState(*failure));
}

QCoro::Task<void> ArtistModel::fetch(int64_t number, CancelToken token)
{
    if (!isOnline())
        co_return;
    const QPointer<ArtistModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    ItemID id = m_seed.id;
    std::optional<ArtistDetail> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->artistDetail(std::move(id), token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || number != m_generation || token.isCancelled())
        co_return;
    if (failure) {
        if (m_context.onServerError)
            m_context.onServerError(*failure);
        co_return;
    }
    setTopTracks(answer->topTracks);
    if (m_fetched) {
        // The stored albums stay; only the top tracks change, and the change always notifies.
        m_fetched->topTracks = answer->topTracks;
        Q_EMIT fetchedChanged();
        bumpRevision();
    }
}

// Arguments of a co_await as locals: GCC 12 frees temporaries of a co_await expression twice.
QCoro::Task<void> ArtistModel::play(int64_t startIndex)
{
    Player *player = m_context.player.data();
    const std::optional<ArtistDetail> shown = detail();
    // The tracks come from the detail alone, so a page that still shows only its seed plays
    // nothing; startIndex counts within the top tracks.
    if (!player || !shown)
        co_return;
    std::vector<Track> list = shown->topTracks;
    std::optional<PlayContext> context = PlayContext::artist(artist());
    co_await player->play(std::move(list), startIndex, false, std::move(context), true);
}

QCoro::Task<void> ArtistModel::shuffle()
{
    // The call runs on a copy of the context, so it can finish without the model; only the notice
    // needs the model afterwards.
    const LibraryContext library = m_context;
    const QPointer<ArtistModel> self(this);
    LibraryScope scope = LibraryScope::artist(m_seed.id);
    LibraryPlayOrder order = LibraryPlayOrder::shuffled();
    PlayContext context = PlayContext::artist(artist());
    std::optional<std::string> message = co_await library.play(std::move(scope), std::move(order), std::move(context));
    // A missing message is set too, which clears the notice of an earlier attempt.
    if (self)
        setNotice(std::move(message));
}

QCoro::Task<void> ArtistModel::startRadio()
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    // The name and photo come from the artist as shown, which may be fuller than the seed, while
    // the radio itself starts from the seed's id.
    const Artist shown = artist();
    const MixSeed seed = MixSeed::artist(m_seed.id);
    PlayContext context = PlayContext::radio(seed, shown.name, shown.photo);
    RadioSource source = RadioSource::seed(seed);
    const QPointer<ArtistModel> self(this);
    co_await player->startRadio(std::move(source), std::move(context), true);
    // The page and the Player can each go away during the wait, so both are checked before the
    // notice is copied.
    if (self && player)
        setNotice(player->notice());
}

QCoro::Task<void> ArtistModel::toggleFavourite()
{
    // The new value is fixed at the call as the opposite of what isFavourite() gives then, not
    // when the task finishes.
    return m_context.setFavourite(m_seed.id, !isFavourite());
}

QCoro::Task<void> ArtistModel::download()
{
    return m_context.download(CollectionRef::artist(artist()));
}

QCoro::Task<void> ArtistModel::removeDownload()
{
    return m_context.removeDownload(CollectionRef::artist(artist()));
}

// --- for QML -------------------------------------------------------------------------------------------

void ArtistModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

void ArtistModel::playFrom(int index)
{
    m_tasks.start(play(index));
}

void ArtistModel::playShuffled()
{
    m_tasks.start(shuffle());
}

void ArtistModel::playRadio()
{
    m_tasks.start(startRadio());
}

void ArtistModel::flipFavourite()
{
    m_tasks.start(toggleFavourite());
}

void ArtistModel::keepOffline()
{
    m_tasks.start(download());
}

void ArtistModel::stopKeepingOffline()
{
    m_tasks.start(removeDownload());
}

QString ArtistModel::stateMessageText() const
{
    const std::optional<std::string> message = loadStateMessage(m_state);
    return message ? QString::fromStdString(*message) : QString();
}

QString ArtistModel::yearsTextValue() const
{
    const std::optional<std::string> years = yearsText();
    return years ? QString::fromStdString(*years) : QString();
}

int ArtistModel::albumCount() const
{
    const std::optional<ArtistDetail> shown = detail();
    // Counts the albums in the detail; heroDetail() uses the artist's own albumCount, so the two
    // can differ.
    return shown ? static_cast<int>(shown->albums.size()) : 0;
}

// --- setters -------------------------------------------------------------------------------------------

void ArtistModel::setState(LoadState state)
{
    if (!assignChanged(m_state, state))
        return;
    Q_EMIT stateChanged();
    bumpRevision();
}

void ArtistModel::setNotice(std::optional<std::string> notice)
{
    if (assignChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

void ArtistModel::setTopTracks(std::vector<Track> tracks)
{
    if (!assignChanged(m_topTracks, std::move(tracks)))
        return;
    Q_EMIT topTracksChanged();
    bumpRevision();
}

void ArtistModel::setFetched(std::optional<ArtistDetail> fetched)
{
    if (!assignChanged(m_fetched, std::move(fetched)))
        return;
    Q_EMIT fetchedChanged();
    bumpRevision();
}

void ArtistModel::bumpRevision()
{
    ++m_revision;
    // Asking detail() again also picks up changes in the downloads. The rows are refilled, or
    // emptied without a detail, before the signal, so its handlers find them up to date.
    const std::optional<ArtistDetail> shown = detail();
    m_topTrackRows.setValues(shown ? shown->topTracks : std::vector<Track>{});
    m_albumRows.setValues(shown ? shown->albums : std::vector<Album>{});
    Q_EMIT revisionChanged();
}

// --- for the artist page -------------------------------------------------------------------------------

QVariant ArtistModel::photoValue() const
{
    return artworkValue(artist().photo);
}

void ArtistModel::queueNext()
{
    m_tasks.start(m_context.enqueue(CollectionRef::artist(artist()), QueuePlacement::next));
}

void ArtistModel::queueAtEnd()
{
    m_tasks.start(m_context.enqueue(CollectionRef::artist(artist()), QueuePlacement::end));
}

std::string ArtistModel::heroDetail(const Artist &artist)
{
    // The dot appears only between two parts: genre Jazz with a count gives "Jazz · " and the
    // count, a count alone has no dot, and neither gives an empty text. A count of 0 is still
    // shown, as only a missing one is left out.
    std::string line = artist.genre.value_or(std::string());
    if (artist.albumCount)
        line += (line.empty() ? "" : " \u00b7 ") + countText(*artist.albumCount, "album");
    return line;
}

} // namespace ostrel
