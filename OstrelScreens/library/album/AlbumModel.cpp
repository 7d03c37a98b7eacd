/*
 * Chooses the detail an album page shows, a stored copy or else the last fetched one, and derives
 * the page's values from it on demand. load() fills the fetched side through setFetched() and
 * setState(), which meet the edit and download notifications in bumpRevision(), the signal that
 * makes readers look again. The methods for QML wrap the coroutines in m_tasks, and the coroutines
 * put what they need after a wait into locals first.
 */
#include "OstrelScreens/library/album/AlbumModel.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/AssignChanged.h"

#include <QPointer>

namespace ostrel {

AlbumModel::AlbumModel(Album seed, LibraryContext context, QObject *parent)
    : QObject(parent), m_seed(std::move(seed)), m_context(std::move(context))
{
    if (m_context.edits)
        connect(m_context.edits.get(), &LibraryEdits::revisionChanged, this, &AlbumModel::bumpRevision);
    // The shown copy, the counts and the status line follow a download of the album as it goes.
    if (m_context.downloads)
        m_context.downloads->onChanged(this, [this] { bumpRevision(); });
}

AlbumModel::~AlbumModel() = default;

// --- derived values ------------------------------------------------------------------------------------

std::optional<AlbumDetail> AlbumModel::storedDetail() const
{
    // Both store cases use m_context.downloads without testing it, so they rely on availability()
    // naming a store only when downloads is set.
    switch (m_context.availability(CollectionRef::album(m_seed))) {
    case DetailSource::storeFull:
        return m_context.downloads->savedAlbumDetail(m_seed.id);
    case DetailSource::storeHeld:
        return m_context.downloads->downloadedAlbumDetail(m_seed.id);
    case DetailSource::server:
        break;
    }
    return std::nullopt;
}

std::shared_ptr<const AlbumDetail> AlbumModel::detail() const
{
    // A stored copy is read and wrapped anew on each call, so two calls can return different
    // objects. Keep one result when several values have to agree.
    if (std::optional<AlbumDetail> stored = storedDetail())
        return std::make_shared<const AlbumDetail>(std::move(*stored));
    return m_fetched;
}

Album AlbumModel::album() const
{
    const std::shared_ptr<const AlbumDetail> shown = detail();
    return shown ? shown->album : m_seed;
}

std::vector<Track> AlbumModel::tracks() const
{
    const std::shared_ptr<const AlbumDetail> shown = detail();
    return shown ? shown->tracks : std::vector<Track>{};
}

std::shared_ptr<const std::vector<Track>> AlbumModel::sharedTracks() const
{
    std::shared_ptr<const AlbumDetail> shown = detail();
    if (!shown)
        return std::make_shared<const std::vector<Track>>();
    // The address is taken before shown is moved from. The returned pointer aims at the track list
    // but shares ownership of the whole detail, so the list lives as long as a caller holds it.
    const std::vector<Track> *tracks = &shown->tracks;
    return {std::move(shown), tracks};
}

std::optional<FormatBadge> AlbumModel::formatBadge() const
{
    const std::shared_ptr<const AlbumDetail> shown = detail();
    if (!shown)
        return std::nullopt;
    std::vector<std::optional<AudioFormat>> formats;
    formats.reserve(shown->tracks.size());
    for (const Track &track : shown->tracks)
        formats.push_back(track.format());
    return FormatBadge::from(formats);
}

bool AlbumModel::isFavourite() const
{
    const bool own = album().isFavourite.value_or(false);
    return m_context.edits ? m_context.edits->isFavourite(m_seed.id, own) : own;
}

DownloadState AlbumModel::downloadState() const
{
    return m_context.downloads ? m_context.downloads->downloadState(CollectionRef::album(album())) : DownloadState{};
}

std::optional<AddToPlaylistRequest> AlbumModel::addToPlaylistRequest() const
{
    const std::shared_ptr<const AlbumDetail> shown = detail();
    if (!shown || shown->tracks.empty())
        return std::nullopt;
    return AddToPlaylistRequest::make(shown->tracks, shown->album.title);
}

// --- operations ----------------------------------------------------------------------------------------

QCoro::Task<void> AlbumModel::load(CancelToken token)
{
    // Raised before the stored copy is tried, so that even a load without a request outdates an
    // earlier one. If load 1 is waiting when load 2 starts, load 1 resumes with number 1 against
    // generation 2 and leaves without applying anything.
    const int64_t number = ++m_generation;
    if (std::optional<AlbumDetail> stored = storedDetail()) {
        // The detail is set before the state, so listeners to stateChanged find it in place.
        setFetched(std::move(stored));
        setState(LoadState::ready);
        co_return;
    }
    // A reload with something already fetched keeps its state until the answer comes.
    if (!m_fetched)
        setState(LoadState::loading);

    const QPointer<AlbumModel> self(this);
    // The local shared pointer keeps the server alive during the request, even if the model and
    // its context go away.
    const std::shared_ptr<MusicServer> server = m_context.server;
    ItemID id = m_seed.id;
    std::optional<AlbumDetail> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->albumDetail(std::move(id), token);
    } catch (const ServerError &error) {
        // Carried out of the catch block so that the check below runs before either outcome is
        // used.
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // self is tested first, because reading m_generation through a destroyed model would be
    // invalid.
    if (!self || number != m_generation)
        co_return;
    if (answer) {
        setFetched(std::move(answer));
        setState(LoadState::ready);
        co_return;
    }
    // From here on failure holds a value: an answer and a CancellationError have both returned
    // already.
    if (token.isCancelled())
        co_return;
    if (*failure == ServerError::Kind::unreachable && !m_fetched && m_context.downloads) {
        // Asks the downloads again, since the check at the start was made before the wait.
        if (std::optional<AlbumDetail> held = m_context.downloads->downloadedAlbumDetail(m_seed.id)) {
            setFetched(std::move(held));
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

// Arguments of a co_await as locals: GCC 12 frees temporaries of a co_await expression twice.
QCoro::Task<void> AlbumModel::play(int64_t startIndex)
{
    // A raw pointer is enough here because the player is not touched after the wait; startRadio()
    // reads it afterwards and so holds a QPointer.
    Player *player = m_context.player.data();
    if (!player)
        co_return;
    std::vector<Track> list = tracks();
    std::optional<PlayContext> context = PlayContext::album(album());
    co_await player->play(std::move(list), startIndex, false, std::move(context), true);
}

QCoro::Task<void> AlbumModel::shuffle()
{
    Player *player = m_context.player.data();
    if (!player)
        co_return;
    std::vector<Track> list = tracks();
    std::optional<PlayContext> context = PlayContext::album(album());
    // Differs from play() in passing no start index and true as the third argument.
    co_await player->play(std::move(list), std::nullopt, true, std::move(context), true);
}

QCoro::Task<void> AlbumModel::startRadio()
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    const Album shown = album();
    const MixSeed seed = MixSeed::album(m_seed.id);
    PlayContext context = PlayContext::radio(seed, shown.title, shown.artwork());
    RadioSource source = RadioSource::seed(seed);
    const QPointer<AlbumModel> self(this);
    co_await player->startRadio(std::move(source), std::move(context), true);
    // Either object may have gone during the wait, so both are tested before the player's notice
    // replaces the model's.
    if (self && player)
        setNotice(player->notice());
}

QCoro::Task<void> AlbumModel::queue(QueuePlacement placement)
{
    // The copy lives in the coroutine frame, so enqueue() runs on a context that stays valid if
    // the model is destroyed during the wait.
    const LibraryContext context = m_context;
    CollectionRef collection = CollectionRef::album(album());
    std::vector<Track> list = tracks();
    co_await context.enqueue(std::move(collection), placement, std::move(list));
}

QCoro::Task<void> AlbumModel::toggleFavourite()
{
    // The new mark is worked out at the time of the call, from the mark shown then. No model
    // member is needed after the task is returned.
    return m_context.setFavourite(m_seed.id, !isFavourite());
}

QCoro::Task<void> AlbumModel::download()
{
    return m_context.download(CollectionRef::album(album()));
}

QCoro::Task<void> AlbumModel::removeDownload()
{
    return m_context.removeDownload(CollectionRef::album(album()));
}

// --- for QML -------------------------------------------------------------------------------------------

void AlbumModel::reload()
{
    // The scope's token goes along so that load() can tell a cancelled scope from a real failure
    // and stay silent.
    m_tasks.start(load(m_tasks.token()));
}

void AlbumModel::playFrom(int index)
{
    m_tasks.start(play(index));
}

void AlbumModel::playShuffled()
{
    m_tasks.start(shuffle());
}

void AlbumModel::playRadio()
{
    m_tasks.start(startRadio());
}

void AlbumModel::queueNext()
{
    m_tasks.start(queue(QueuePlacement::next));
}

void AlbumModel::queueAtEnd()
{
    m_tasks.start(queue(QueuePlacement::end));
}

void AlbumModel::flipFavourite()
{
    m_tasks.start(toggleFavourite());
}

void AlbumModel::keepOffline()
{
    m_tasks.start(download());
}

void AlbumModel::stopKeepingOffline()
{
    m_tasks.start(removeDownload());
}

QString AlbumModel::stateMessageText() const
{
    const std::optional<std::string> message = loadStateMessage(m_state);
    return message ? QString::fromStdString(*message) : QString();
}

QString AlbumModel::titleText() const
{
    return QString::fromStdString(album().title);
}

QString AlbumModel::artistText() const
{
    return QString::fromStdString(album().artist.value_or(std::string()));
}

QString AlbumModel::formatBadgeText() const
{
    const std::optional<FormatBadge> badge = formatBadge();
    return badge ? QString::fromStdString(badge->text) : QString();
}

int AlbumModel::trackCount() const
{
    const std::shared_ptr<const AlbumDetail> shown = detail();
    return shown ? static_cast<int>(shown->tracks.size()) : 0;
}

// --- setters -------------------------------------------------------------------------------------------

void AlbumModel::setState(LoadState state)
{
    // An unchanged state emits nothing; a changed one emits stateChanged and then revisionChanged.
    if (!assignChanged(m_state, state))
        return;
    Q_EMIT stateChanged();
    bumpRevision();
}

void AlbumModel::setNotice(std::optional<std::string> notice)
{
    if (assignChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

void AlbumModel::setFetched(std::optional<AlbumDetail> fetched)
{
    // Compares contents, not pointers: a reload that brings an equal detail keeps the old object
    // and emits nothing, as does clearing when nothing was fetched.
    if (fetched ? m_fetched && *m_fetched == *fetched : !m_fetched)
        return;
    // A new object replaces the old one, which is never edited, so pointers handed out earlier by
    // detail() keep their data.
    m_fetched = fetched ? std::make_shared<const AlbumDetail>(std::move(*fetched)) : nullptr;
    Q_EMIT fetchedChanged();
    bumpRevision();
}

void AlbumModel::bumpRevision()
{
    // Counted up before the signal, so a slot that reads revision() gets the new number.
    ++m_revision;
    Q_EMIT revisionChanged();
}

} // namespace ostrel
