// PlaylistModel: its state, what it shows, loading and playing. The edits are in PlaylistModelEdits.cpp.
#include "OstrelScreens/library/playlist/PlaylistModel.h"
#include "OstrelScreens/artwork/ArtworkValue.h"
#include "OstrelScreens/library/context/AssignChanged.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelUI/table/TrackValues.h"

#include <QPointer>

namespace ostrel {

// Builds the model around a seed playlist, and no request goes out from here: load, reload or
// loadForPage does that. What the page shows is derived on demand from m_state,
// m_hasServerEntries, m_fetched and the download store, so nearly every setter below ends in
// bumpRevision, which rebuilds the rows and tells QML to read the derived values again.
PlaylistModel::PlaylistModel(Playlist seed, LibraryContext context, QObject *parent)
    : QObject(parent), m_seed(std::move(seed)), m_context(std::move(context))
{
    if (m_context.edits)
        connect(m_context.edits.get(), &LibraryEdits::revisionChanged, this, &PlaylistModel::bumpRevision);
    // A playlist with a downloaded copy is ready before any load, so the page does not pass
    // through loading first. m_fetched is still empty then; shownEntries reads the copy from the
    // store.
    if (downloadedEntries())
        m_state = LoadState::ready;
    if (Player *player = m_context.player.data()) {
        // The play state is not stored. Any of these player signals only tells QML to ask
        // playStateValue again.
        for (auto signal : {&Player::playingSubjectChanged, &Player::currentIndexChanged, &Player::isPlayingChanged,
                            &Player::engineQueueEndedChanged, &Player::queueChanged})
            connect(player, signal, this, &PlaylistModel::playStateChanged);
    }
    // Filled directly rather than through bumpRevision, so the revision still stands at 0 after
    // construction.
    m_trackRows.setValues(tracks());
}

PlaylistModel::~PlaylistModel() = default;

// --- derived values ------------------------------------------------------------------------------------

bool PlaylistModel::isOnline() const
{
    // Without a download store the model counts as online, so the offline branches are not taken.
    return !m_context.downloads || m_context.downloads->isOnline();
}

// Chooses between the downloaded copy and m_fetched for everything the page shows; none means
// m_fetched is shown.
std::optional<std::vector<PlaylistEntry>> PlaylistModel::downloadedEntries() const
{
    // Holding the server's entries is not enough by itself: once the computer goes offline the
    // downloaded copy takes over again. Edit mode is the exception, because swapping the list
    // there would shift the positions the editor works with.
    if (m_hasServerEntries && (isOnline() || m_isEditing))
        return std::nullopt;
    switch (m_context.availability(CollectionRef::playlist(m_seed))) {
    case DetailSource::storeFull:
        return m_context.downloads->savedPlaylistEntries(m_seed.id);
    case DetailSource::storeHeld:
        return m_context.downloads->downloadedPlaylistEntries(m_seed.id);
    case DetailSource::server:
        break;
    }
    return std::nullopt;
}

std::vector<PlaylistEntry> PlaylistModel::entries() const
{
    if (std::optional<std::vector<PlaylistEntry>> downloaded = downloadedEntries())
        return std::move(*downloaded);
    return m_fetched;
}

// The returned reference points either into holder or at m_fetched. The caller's holder must
// therefore outlive it, and it must not be kept across a co_await or a call of setFetched.
const std::vector<PlaylistEntry> &PlaylistModel::shownEntries(std::optional<std::vector<PlaylistEntry>> &holder) const
{
    // The fetched list is read where it stands; only a downloaded copy is made.
    holder = downloadedEntries();
    return holder ? *holder : m_fetched;
}

int PlaylistModel::entryCount() const
{
    std::optional<std::vector<PlaylistEntry>> holder;
    return static_cast<int>(shownEntries(holder).size());
}

std::vector<Track> PlaylistModel::tracks() const
{
    std::optional<std::vector<PlaylistEntry>> holder;
    const std::vector<PlaylistEntry> &shown = shownEntries(holder);
    std::vector<Track> out;
    out.reserve(shown.size());
    for (const PlaylistEntry &entry : shown)
        out.push_back(entry.track);
    return out;
}

// Starts from the seed's figures and replaces both once ready. Three shown tracks of 200 seconds,
// unknown and 100 seconds give a count of 3 and a sum of 300. A ready but empty list gives a count
// of 0 and a sum of 0, so only the count is written.
std::optional<std::string> PlaylistModel::subtitle() const
{
    std::optional<int64_t> count = m_seed.trackCount;
    std::optional<double> seconds = m_seed.duration;
    if (m_state == LoadState::ready) {
        std::optional<std::vector<PlaylistEntry>> holder;
        const std::vector<PlaylistEntry> &shown = shownEntries(holder);
        count = static_cast<int64_t>(shown.size());
        double sum = 0;
        for (const PlaylistEntry &entry : shown)
            sum += entry.track.duration().value_or(0);
        seconds = sum;
    }
    std::string text;
    if (count)
        text = countText(*count, "track");
    // The dot is written only after a count; a known duration without a count stands alone.
    if (seconds && *seconds > 0)
        text += (text.empty() ? "" : " \u00b7 ") + durationText(*seconds);
    if (text.empty())
        return std::nullopt;
    return text;
}

bool PlaylistModel::canEdit() const
{
    // Unlike canChangeEntries this does not ask for the server's entries, so it also holds while a
    // downloaded copy is shown.
    return m_state == LoadState::ready && isOnline() && !m_isPreparingEdit;
}

bool PlaylistModel::canEditEntries() const
{
    return canChangeEntries() && !m_isEditing;
}

bool PlaylistModel::canChangeEntries() const
{
    // isChanging alone would also refuse a second remove or move while the first is being sent.
    // entryChangesRunning tells that case from a rename or delete, so entry changes can line up
    // while those two still block them.
    return m_state == LoadState::ready && m_hasServerEntries && (!m_isChanging || entryChangesRunning()) &&
           isOnline() && !downloadedEntries();
}

bool PlaylistModel::hasWatch() const
{
    return m_context.watch && m_context.watch->link().isPaired();
}

bool PlaylistModel::isOnWatch() const
{
    return m_context.watch && m_context.watch->isPicked(m_seed.id);
}

DownloadState PlaylistModel::downloadState() const
{
    return m_context.downloads ? m_context.downloads->downloadState(CollectionRef::playlist(m_seed)) : DownloadState{};
}

// --- loading -------------------------------------------------------------------------------------------

QCoro::Task<void> PlaylistModel::load(CancelToken token)
{
    if (m_isEditing)
        co_return;
    // Raised before the first suspension, so an answer to an older load or fetch no longer matches
    // and is dropped. The flags that older operation would have cleared are cleared here instead.
    const int64_t number = ++m_generation;
    setChanging(false);
    setPreparingEdit(false);
    // Must come before downloadedEntries is asked: while this flag is set and the computer is
    // online, that method answers none and a reload would pass over the downloaded copy.
    setHasServerEntries(false);
    if (std::optional<std::vector<PlaylistEntry>> downloaded = downloadedEntries()) {
        // The copy is also kept in m_fetched, so the same entries stay on the page if
        // downloadedEntries later answers none.
        setFetched(std::move(*downloaded));
        setState(LoadState::ready);
        co_return;
    }
    // Only a failed page goes back to loading. A ready one keeps its state, so a reload does not
    // take the list off the screen.
    if (m_state == LoadState::unreachable || m_state == LoadState::failed)
        setState(LoadState::loading);
    // Offline with nothing shown yet, the entries on disk stand in. When there are none the
    // request is still made, and its failure decides the state.
    if (!isOnline() && m_state != LoadState::ready && m_context.downloads) {
        if (auto held = m_context.downloads->downloadedPlaylistEntries(m_seed.id)) {
            setFetched(std::move(*held));
            setState(LoadState::ready);
            co_return;
        }
    }

    const QPointer<PlaylistModel> self(this);
    // Held by the coroutine itself, because the model and its context may be gone before the
    // server answers.
    const std::shared_ptr<MusicServer> server = m_context.server;
    ItemID id = m_seed.id;
    std::optional<std::vector<PlaylistEntry>> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->playlistEntries(std::move(id), token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // The order matters: m_generation may be read only once self has shown that the model still
    // exists.
    if (!self || number != m_generation)
        co_return;
    if (answer) {
        // Entries first, then the flag, then the state. Each setter signals at once, so setting
        // the flag or ready earlier would let QML see the old list presented as the server's.
        setFetched(std::move(*answer));
        setHasServerEntries(true);
        setState(LoadState::ready);
        co_return;
    }
    if (token.isCancelled())
        co_return;
    // failure is set here, since a call that gave neither an answer nor an error has already
    // returned as cancelled. A page that is already ready skips this fallback, and its error is
    // reported below.
    if (*failure == ServerError::Kind::unreachable && m_state != LoadState::ready && m_context.downloads) {
        if (auto held = m_context.downloads->downloadedPlaylistEntries(m_seed.id)) {
            setFetched(std::move(*held));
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

QCoro::Task<void> PlaylistModel::refreshOnline()
{
    // Runs only where load stopped at a stored copy. After a load that reached the server
    // m_hasServerEntries is set, so calling this right behind it costs no second request.
    if (m_state != LoadState::ready || m_hasServerEntries || m_isEditing || m_isPreparingEdit || !isOnline())
        co_return;
    co_await fetchEntries(false);
}

// Fetches the server's entries without touching m_state, so a failure leaves the page as it was.
// True means the entries were applied.
QCoro::Task<bool> PlaylistModel::fetchEntries(bool reportsFailure)
{
    setPreparingEdit(true);
    const int64_t number = ++m_generation;
    const QPointer<PlaylistModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    // This is the scope's token, not the page load's. Cancelling a page load does not stop this
    // request; a newer generation makes its answer void instead.
    const CancelToken token = m_tasks.token();
    ItemID id = m_seed.id;
    std::optional<std::vector<PlaylistEntry>> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->playlistEntries(std::move(id), token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return false;
    }
    // An outdated fetch leaves isPreparingEdit alone, since the flag may by now belong to the
    // newer operation.
    if (!self || number != m_generation)
        co_return false;
    if (answer) {
        // isPreparingEdit is cleared last, so canEdit turns true only when the server's entries
        // are in place.
        setFetched(std::move(*answer));
        setHasServerEntries(true);
        setPreparingEdit(false);
        co_return true;
    }
    setPreparingEdit(false);
    if (reportsFailure && !token.isCancelled())
        reportEditFailure(*failure);
    co_return false;
}

// --- playing -------------------------------------------------------------------------------------------

// Arguments of a co_await as locals: GCC 12 frees temporaries of a co_await expression twice.
QCoro::Task<void> PlaylistModel::play(int64_t startIndex)
{
    Player *player = m_context.player.data();
    if (!player)
        co_return;
    std::vector<Track> list = tracks();
    std::optional<PlayContext> context = PlayContext::playlist(m_seed);
    co_await player->play(std::move(list), startIndex, false, std::move(context), true);
}

QCoro::Task<void> PlaylistModel::shuffle()
{
    Player *player = m_context.player.data();
    if (!player)
        co_return;
    std::vector<Track> list = tracks();
    std::optional<PlayContext> context = PlayContext::playlist(m_seed);
    co_await player->play(std::move(list), std::nullopt, true, std::move(context), true);
}

QCoro::Task<void> PlaylistModel::togglePlay()
{
    Player *player = m_context.player.data();
    if (!player)
        co_return;
    // Playing and paused both count as not idle, so a paused playlist resumes where it stood
    // instead of starting again from the first track.
    if (m_context.playState(HistorySubject::playlist(m_seed.id)) != CollectionPlayState::idle) {
        player->togglePlayPause();
        co_return;
    }
    co_await play(0);
}

QCoro::Task<void> PlaylistModel::startRadio()
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    const MixSeed seed = MixSeed::playlist(m_seed.id);
    PlayContext context = PlayContext::radio(seed, m_seed.name, m_seed.artwork);
    RadioSource source = RadioSource::seed(seed);
    const QPointer<PlaylistModel> self(this);
    co_await player->startRadio(std::move(source), std::move(context), true);
    // Both the model and the player may have gone during the wait, so both are checked before the
    // notice is copied.
    if (self && player)
        setNotice(player->notice());
}

QCoro::Task<void> PlaylistModel::queue(QueuePlacement placement)
{
    // A copy in the coroutine's frame, so the wait does not depend on the model's own context.
    const LibraryContext context = m_context;
    CollectionRef collection = CollectionRef::playlist(m_seed);
    // Before the page is ready an empty list is passed, so an unfinished load is not queued as if
    // it were the playlist.
    std::vector<Track> list = m_state == LoadState::ready ? tracks() : std::vector<Track>{};
    co_await context.enqueue(std::move(collection), placement, std::move(list));
}

QCoro::Task<void> PlaylistModel::download()
{
    return m_context.download(CollectionRef::playlist(m_seed));
}

QCoro::Task<void> PlaylistModel::removeDownload()
{
    return m_context.removeDownload(CollectionRef::playlist(m_seed));
}

// --- for QML -------------------------------------------------------------------------------------------

void PlaylistModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

void PlaylistModel::refresh()
{
    m_tasks.start(refreshOnline());
}

void PlaylistModel::loadForPage(bool refreshes)
{
    // The old load is cancelled before its source is replaced. The new source is built from the
    // scope's token, so the load ends with the page's next load or with the model.
    m_pageLoad.cancel();
    m_pageLoad = CancelSource(m_tasks.token());
    m_tasks.start(pageLoad(refreshes, m_pageLoad.token()));
}

QCoro::Task<void> PlaylistModel::pageLoad(bool refreshes, CancelToken token)
{
    QPointer<PlaylistModel> self(this);
    co_await load(token);
    // A load replaced by a newer one must not go on to refresh; the newer one does that itself.
    if (!self || token.isCancelled() || !refreshes)
        co_return;
    co_await self->refreshOnline();
}

void PlaylistModel::playFrom(int index)
{
    m_tasks.start(play(index));
}

void PlaylistModel::playShown(const QVariant &tracks, int index)
{
    Player *player = m_context.player.data();
    std::vector<Track> shown = trackValues::tracks(tracks);
    if (!player || shown.empty())
        return;
    m_tasks.start(player->play(std::move(shown), index, false, PlayContext::playlist(m_seed), true));
}

void PlaylistModel::playShuffled()
{
    m_tasks.start(shuffle());
}

void PlaylistModel::togglePlayback()
{
    m_tasks.start(togglePlay());
}

void PlaylistModel::playRadio()
{
    m_tasks.start(startRadio());
}

void PlaylistModel::queueNext()
{
    m_tasks.start(queue(QueuePlacement::next));
}

void PlaylistModel::queueAtEnd()
{
    m_tasks.start(queue(QueuePlacement::end));
}

void PlaylistModel::keepOffline()
{
    m_tasks.start(download());
}

void PlaylistModel::stopKeepingOffline()
{
    m_tasks.start(removeDownload());
}

QString PlaylistModel::stateMessageText() const
{
    const std::optional<std::string> message = loadStateMessage(m_state);
    return message ? QString::fromStdString(*message) : QString();
}

QString PlaylistModel::subtitleText() const
{
    const std::optional<std::string> text = subtitle();
    return text ? QString::fromStdString(*text) : QString();
}

// --- setters -------------------------------------------------------------------------------------------

void PlaylistModel::setSeed(Playlist seed)
{
    if (!assignChanged(m_seed, std::move(seed)))
        return;
    Q_EMIT seedChanged();
    bumpRevision();
}

void PlaylistModel::setState(LoadState state)
{
    if (!assignChanged(m_state, state))
        return;
    Q_EMIT stateChanged();
    bumpRevision();
}

// The notice and the draft name have signals of their own and feed no value that follows the
// revision, so their setters do not bump it.
void PlaylistModel::setNotice(std::optional<std::string> notice)
{
    if (assignChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

void PlaylistModel::setEditing(bool on)
{
    if (!assignChanged(m_isEditing, on))
        return;
    Q_EMIT isEditingChanged();
    bumpRevision();
}

void PlaylistModel::setDraftName(std::string name)
{
    if (assignChanged(m_draftName, std::move(name)))
        Q_EMIT draftNameChanged();
}

void PlaylistModel::setChanging(bool on)
{
    if (!assignChanged(m_isChanging, on))
        return;
    Q_EMIT isChangingChanged();
    bumpRevision();
}

void PlaylistModel::setPreparingEdit(bool on)
{
    if (!assignChanged(m_isPreparingEdit, on))
        return;
    Q_EMIT isPreparingEditChanged();
    bumpRevision();
}

// A list equal to the held one changes nothing and signals nothing. When it differs,
// fetchedChanged goes out before trackRows is rebuilt, so its listeners must not expect the new
// rows yet.
void PlaylistModel::setFetched(std::vector<PlaylistEntry> entries)
{
    if (!assignChanged(m_fetched, std::move(entries)))
        return;
    Q_EMIT fetchedChanged();
    bumpRevision();
}

void PlaylistModel::setHasServerEntries(bool on)
{
    if (!assignChanged(m_hasServerEntries, on))
        return;
    Q_EMIT hasServerEntriesChanged();
    bumpRevision();
}

void PlaylistModel::bumpRevision()
{
    ++m_revision;
    // The rows are replaced before the signal, so that whoever reads trackRows, entryIds and
    // entryCount on revisionChanged finds them in step.
    m_trackRows.setValues(tracks());
    Q_EMIT revisionChanged();
}

// --- for the playlist page -----------------------------------------------------------------------------

QStringList PlaylistModel::entryIds() const
{
    // Built from the same shown entries as trackRows, so position n here is the entry of row n.
    std::optional<std::vector<PlaylistEntry>> holder;
    const std::vector<PlaylistEntry> &shown = shownEntries(holder);
    QStringList ids;
    ids.reserve(qsizetype(shown.size()));
    for (const PlaylistEntry &entry : shown)
        ids.push_back(QString::fromStdString(entry.id));
    return ids;
}

double PlaylistModel::knownSeconds() const
{
    std::optional<std::vector<PlaylistEntry>> holder;
    double sum = 0;
    // Unlike subtitle this sums whatever is shown in any state; a track without a duration adds 0.
    for (const PlaylistEntry &entry : shownEntries(holder))
        sum += entry.track.duration().value_or(0);
    return sum;
}

QVariant PlaylistModel::seedTrackCount() const
{
    return m_seed.trackCount ? QVariant(qint64(*m_seed.trackCount)) : QVariant();
}

QVariant PlaylistModel::seedDuration() const
{
    return m_seed.duration ? QVariant(*m_seed.duration) : QVariant();
}

QVariant PlaylistModel::artworkValue() const
{
    return ostrel::artworkValue(m_seed.artwork);
}

QVariantList PlaylistModel::downloadingCounts() const
{
    const DownloadState state = downloadState();
    if (state.kind != DownloadState::Kind::downloading || state.diskFull)
        return {}; // stopped on a full disk: nothing is downloading (the download button says why)
    return {QVariant(qint64(state.downloaded)), QVariant(qint64(state.total))};
}

int PlaylistModel::playStateValue() const
{
    // The number is the enum case's own value, which QML compares against, so reordering
    // CollectionPlayState changes what the page shows. The playlist's context must carry a
    // subject, as it is read without a check.
    return static_cast<int>(m_context.playState(*PlayContext::playlist(m_seed).subject));
}

} // namespace ostrel
