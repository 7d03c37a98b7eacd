/*
 * Turns values from QML into tracks and passes them to the player, the edits and the downloads
 * held in the context. Reads answer at once from the present state. Actions on the services run as
 * coroutines in m_tasks; those on the player take their own copy of the tracks and a weak pointer,
 * so neither QML's value nor the player has to outlast the call. The connected signals of the
 * edits, the player and the download store end in bump, whose one revision makes bindings read
 * again.
 */
#include "OstrelScreens/library/context/LibraryActions.h"

#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/QmlForms.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelUI/table/TrackValues.h"

#include <QPointer>

namespace ostrel {

// m_queue is built from m_context, not from the parameter, which has been moved from by then; this
// relies on m_context being declared before m_queue.
LibraryActions::LibraryActions(LibraryContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_queue(m_context)
{
    m_queue.setLibrary(this);
    if (m_context.edits)
        connect(m_context.edits.get(), &LibraryEdits::revisionChanged, this, &LibraryActions::bump);
    if (Player *player = m_context.player.data()) {
        connect(player, &Player::currentIndexChanged, this, &LibraryActions::bump);
        connect(player, &Player::queueChanged, this, &LibraryActions::bump);
        connect(player, &Player::isPlayingChanged, this, &LibraryActions::bump);
    }
    // Only the store-backed downloads have a signal to connect; with another implementation the
    // revision follows the downloads through calls of downloadsChanged.
    if (const auto *store = dynamic_cast<const DownloadStoreLibrary *>(m_context.downloads.get());
        store && store->store())
        connect(store->store().get(), &DownloadStore::revisionChanged, this, &LibraryActions::bump);
}

LibraryActions::~LibraryActions() = default;

void LibraryActions::bump()
{
    // The revision rises before the signal, so a binding that reads it in answer sees the new
    // number.
    ++m_revision;
    Q_EMIT revisionChanged();
}

QString LibraryActions::playingID() const
{
    // A missing player and a player without a current track both give the empty string, so QML can
    // compare the result with a row's id without a null check.
    const Player *player = m_context.player.data();
    if (!player)
        return {};
    const std::optional<Track> current = player->currentTrack();
    return current ? QString::fromStdString(current->id().rawValue) : QString();
}

bool LibraryActions::isPlaying() const
{
    const Player *player = m_context.player.data();
    return player && player->isPlaying();
}

std::optional<Track> LibraryActions::trackOf(const QVariant &track)
{
    return qmlForms::valueFromQml<Track>(track);
}

std::vector<Track> LibraryActions::tracksOf(const QVariant &tracks)
{
    return trackValues::tracks(tracks);
}

// The track's own state is asked first, so a track kept both by itself and through an album reads
// as remove. With its own state notDownloaded and the file present it reads as downloaded; with
// neither, or without downloads, as download.
LibraryActions::DownloadEntry LibraryActions::downloadEntry(const LibraryContext &context, const Track &track)
{
    if (!context.downloads)
        return DownloadEntry::download;
    if (context.downloads->downloadState(CollectionRef::track(track)).kind != DownloadState::Kind::notDownloaded)
        return DownloadEntry::remove;
    return context.downloads->isDownloaded(track.id()) ? DownloadEntry::downloaded : DownloadEntry::download;
}

// Only the id is required. A track with an album id but no title gives an album with an empty
// title, while the artist and the artwork are passed on as the track has them.
std::optional<Album> LibraryActions::albumOf(const Track &track)
{
    if (!track.albumID())
        return std::nullopt;
    Album album;
    album.id = *track.albumID();
    album.title = track.albumTitle().value_or(std::string());
    album.artist = track.artist();
    album.setArtwork(track.artwork());
    return album;
}

std::optional<Artist> LibraryActions::artistOf(const Track &track)
{
    if (!track.artistID())
        return std::nullopt;
    Artist artist;
    artist.id = *track.artistID();
    artist.name = track.artist().value_or(std::string());
    return artist;
}

bool LibraryActions::isFavourite(const QVariant &track) const
{
    const std::optional<Track> value = trackOf(track);
    return value && isFavourite(*value);
}

bool LibraryActions::isFavourite(const Track &track) const
{
    const bool own = track.isFavourite().value_or(false);
    return m_context.edits ? m_context.edits->isFavourite(track.id(), own) : own;
}

QString LibraryActions::downloadEntry(const QVariant &track) const
{
    const std::optional<Track> value = trackOf(track);
    if (!value)
        return QStringLiteral("download");
    switch (downloadEntry(m_context, *value)) {
    case DownloadEntry::remove:
        return QStringLiteral("remove");
    case DownloadEntry::downloaded:
        return QStringLiteral("downloaded");
    case DownloadEntry::download:
        break;
    }
    return QStringLiteral("download");
}

QVariant LibraryActions::downloadedBytes(const QVariant &tracks) const
{
    const std::optional<int64_t> bytes = m_context.downloadedBytes(tracksOf(tracks));
    // A QML number is a double, which is exact for whole numbers up to 2^53, about 9 petabytes.
    return bytes ? QVariant(double(*bytes)) : QVariant();
}

QVariant LibraryActions::trackAlbum(const QVariant &track) const
{
    const std::optional<Track> value = trackOf(track);
    const std::optional<Album> album = value ? albumOf(*value) : std::nullopt;
    return album ? qmlForms::qmlForm(*album) : QVariant();
}

QVariant LibraryActions::trackArtist(const QVariant &track) const
{
    const std::optional<Track> value = trackOf(track);
    const std::optional<Artist> artist = value ? artistOf(*value) : std::nullopt;
    return artist ? qmlForms::qmlForm(*artist) : QVariant();
}

void LibraryActions::toggleFavourite(const QVariant &track)
{
    const std::optional<Track> value = trackOf(track);
    if (!value || !m_context.edits)
        return;
    // The edits read the mark when the toggle runs, then ask the server.
    m_tasks.start(m_context.edits->toggleFavourite(value->id(), value->isFavourite().value_or(false), m_tasks.token()));
}

namespace {

// Arguments of a co_await as locals: GCC 12 frees temporaries of a co_await expression twice.
QCoro::Task<void> playNextOf(QPointer<Player> player, Track track)
{
    // Taken by value, the track lives in the coroutine's frame across the wait; a reference would
    // dangle once the invokable has returned. If the player is already gone, the task ends with
    // nothing done.
    std::vector<Track> tracks;
    tracks.push_back(std::move(track));
    std::optional<PlayContext> context;
    if (player)
        co_await player->playNext(std::move(tracks), std::move(context));
}

QCoro::Task<void> addToQueueOf(QPointer<Player> player, Track track)
{
    std::vector<Track> tracks;
    tracks.push_back(std::move(track));
    std::optional<PlayContext> context;
    if (player)
        co_await player->addToQueue(std::move(tracks), std::move(context));
}

QCoro::Task<void> startRadioOf(QPointer<Player> player, Track track)
{
    if (!player)
        co_return;
    const MixSeed seed = MixSeed::track(track.id());
    RadioSource source = RadioSource::seed(seed);
    PlayContext context = PlayContext::radio(seed, track.title(), track.artwork());
    co_await player->startRadio(std::move(source), std::move(context), true);
}

QCoro::Task<void> playOf(QPointer<Player> player, std::vector<Track> tracks, std::optional<int64_t> index,
                         PlayContext context)
{
    std::optional<PlayContext> shown = std::move(context);
    if (player)
        co_await player->play(std::move(tracks), index, false, std::move(shown), true);
}

} // namespace

void LibraryActions::playNext(const QVariant &track)
{
    if (std::optional<Track> value = trackOf(track))
        m_tasks.start(playNextOf(m_context.player, std::move(*value)));
}

void LibraryActions::addToQueue(const QVariant &track)
{
    if (std::optional<Track> value = trackOf(track))
        m_tasks.start(addToQueueOf(m_context.player, std::move(*value)));
}

void LibraryActions::enqueueTrack(const QVariant &track, int placement)
{
    // Placements other than 0 and 1 are dropped rather than read as the end: 0 gives next, 1 gives
    // end, 2 does nothing.
    if (placement != 0 && placement != 1)
        return;
    // Unlike playNext and addToQueue, this goes through the context and carries the token, which
    // is checked before the player is called. The empty track list makes the context resolve the
    // reference, and a track resolves to itself without a server request.
    if (std::optional<Track> value = trackOf(track))
        m_tasks.start(m_context.enqueue(CollectionRef::track(std::move(*value)),
                                        placement == 0 ? QueuePlacement::next : QueuePlacement::end, {},
                                        m_tasks.token()));
}

void LibraryActions::startRadio(const QVariant &track)
{
    if (std::optional<Track> value = trackOf(track))
        m_tasks.start(startRadioOf(m_context.player, std::move(*value)));
}

void LibraryActions::play(const QVariant &tracks, int index, const QString &title)
{
    std::vector<Track> list = tracksOf(tracks);
    if (list.empty())
        return;
    // A negative index becomes none and leaves the start to the player: -1 gives none, 0 gives the
    // first track.
    const std::optional<int64_t> start = index < 0 ? std::nullopt : std::optional<int64_t>(index);
    m_tasks.start(playOf(m_context.player, std::move(list), start, PlayContext{title.toStdString()}));
}

void LibraryActions::download(const QVariant &track)
{
    if (std::optional<Track> value = trackOf(track))
        m_tasks.start(m_context.download(CollectionRef::track(std::move(*value))));
}

void LibraryActions::removeDownload(const QVariant &track)
{
    if (std::optional<Track> value = trackOf(track))
        m_tasks.start(m_context.removeDownload(CollectionRef::track(std::move(*value))));
}

AddToPlaylistModel *LibraryActions::makeAddToPlaylist(const QVariant &tracks, const QString &title, QObject *owner)
{
    return new AddToPlaylistModel(AddToPlaylistRequest::make(tracksOf(tracks), title.toStdString()), m_context,
                                  &m_tasks, owner);
}

} // namespace ostrel
