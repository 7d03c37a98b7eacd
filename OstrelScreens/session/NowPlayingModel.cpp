/*
 * Keeps the Now Playing page's state and turns the player's current track into text lines, library
 * routes and actions. The track is not stored: each read asks the player again, and the player's
 * signals are relayed as trackChanged so that QML re-reads. Setters compare before they signal,
 * while navigation closes the page and then calls the route handler. Work that waits on the server
 * runs as coroutines in m_tasks or in the year task's own scope, and a guard is checked after a
 * wait before the model is touched again.
 */
#include "OstrelScreens/session/NowPlayingModel.h"

#include "OstrelCore/home/MixSeed.h"
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/QmlForms.h"

namespace ostrel {

namespace {

// Stored as a narrow string, so the lines append it through QString::fromUtf8 to keep the arrow
// intact.
constexpr const char *linkSuffix = " \u203a";

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

NowPlayingModel::NowPlayingModel(LibraryContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    if (Player *player = m_context.player) {
        // The three signals share one type, so one loop connects them. trackChanged therefore
        // means that the track may have changed, not that it has.
        for (auto signal : {&Player::queueRevisionChanged, &Player::currentIndexChanged, &Player::remoteStateChanged})
            connect(player, signal, this, &NowPlayingModel::trackChanged);
        // Queued, because destroyed is emitted from inside the player's destructor; listeners
        // re-read the track from the event loop instead of in the middle of that teardown.
        connect(player, &QObject::destroyed, this, &NowPlayingModel::trackChanged, Qt::QueuedConnection);
    }
    // albumLine joins the track's title with the cached year, so either change has to announce it.
    connect(this, &NowPlayingModel::trackChanged, this, &NowPlayingModel::albumLineChanged);
    connect(this, &NowPlayingModel::yearsChanged, this, &NowPlayingModel::albumLineChanged);
}

NowPlayingModel::~NowPlayingModel() = default;

Player *NowPlayingModel::player() const
{
    return m_context.player.data();
}

// Without a player this gives no track, and the lines, routes and operations built on it then come
// out empty or do nothing.
std::optional<Track> NowPlayingModel::currentTrack() const
{
    Player *player = m_context.player;
    return player ? player->currentTrack() : std::nullopt;
}

void NowPlayingModel::setOpen(bool open)
{
    if (assignChanged(m_isOpen, open))
        Q_EMIT isOpenChanged();
}

void NowPlayingModel::close()
{
    // isOpenChanged goes out before pathChanged, so a listener to the first still sees the old
    // side pages.
    setOpen(false);
    setPath({});
}

void NowPlayingModel::setPath(QStringList path)
{
    if (assignChanged(m_path, std::move(path)))
        Q_EMIT pathChanged();
}

void NowPlayingModel::show(const QString &side)
{
    if (side != QLatin1String("queue") && side != QLatin1String("lyrics"))
        return;
    // The side outlives close(), which empties only the path. Showing "queue" again after a close
    // therefore emits no sideChanged, yet the path still goes from empty to ["queue"].
    if (assignChanged(m_side, side))
        Q_EMIT sideChanged();
    setPath({side});
}

void NowPlayingModel::setPlayOnOpen(bool open)
{
    if (assignChanged(m_isPlayOnOpen, open))
        Q_EMIT isPlayOnOpenChanged();
}

void NowPlayingModel::setNaming(bool naming)
{
    if (assignChanged(m_isNaming, naming))
        Q_EMIT isNamingChanged();
}

void NowPlayingModel::setName(const QString &name)
{
    if (assignChanged(m_name, name))
        Q_EMIT nameChanged();
}

QString NowPlayingModel::saveNoticeText() const
{
    return m_saveNotice ? QString::fromStdString(*m_saveNotice) : QString();
}

void NowPlayingModel::setSaveNotice(std::optional<std::string> notice)
{
    if (assignChanged(m_saveNotice, std::move(notice)))
        Q_EMIT saveNoticeChanged();
}

void NowPlayingModel::clearSaveNotice()
{
    setSaveNotice(std::nullopt);
}

void NowPlayingModel::setAddRequest(std::optional<AddToPlaylistRequest> request)
{
    // No comparison here: clearing a request that is already empty notifies too.
    m_addRequest = std::move(request);
    Q_EMIT addRequestChanged();
}

QVariant NowPlayingModel::addRequestValue() const
{
    if (!m_addRequest)
        return {};
    // The list is built anew on each read, converting each track, so its cost grows with the
    // length of the request.
    QVariantList tracks;
    for (const Track &track : m_addRequest->tracks)
        tracks.append(qmlForms::qmlForm(track));
    return QVariantMap{{QStringLiteral("id"), m_addRequest->id.toString(QUuid::WithoutBraces)},
                       {QStringLiteral("tracks"), tracks},
                       {QStringLiteral("title"), QString::fromStdString(m_addRequest->title)}};
}

QVariant NowPlayingModel::trackValue() const
{
    const std::optional<Track> track = currentTrack();
    return track ? qmlForms::qmlForm(*track) : QVariant();
}

bool NowPlayingModel::goToRoute(const QString &kind, const QVariant &item)
{
    // Stays empty for an unknown kind and for an item that does not decode; the method then
    // returns false with the page still open.
    std::optional<LibraryRoute> destination;
    if (kind == QLatin1String("album")) {
        if (auto album = qmlForms::valueFromQml<Album>(item))
            destination = LibraryRoute::album(std::move(*album));
    } else if (kind == QLatin1String("browseArtist")) {
        if (auto artist = qmlForms::valueFromQml<Artist>(item))
            destination = LibraryRoute::browseArtist(std::move(*artist));
    }
    if (!destination)
        return false;
    goTo(*destination);
    return true;
}

void NowPlayingModel::goTo(const LibraryRoute &destination)
{
    // Closing does not depend on the handler: with `route` unset the page still closes and nothing
    // else happens.
    close();
    if (route)
        route(destination);
}

void NowPlayingModel::goToAlbum()
{
    if (const auto destination = albumRoute())
        goTo(*destination);
}

void NowPlayingModel::goToArtist()
{
    if (const auto destination = artistRoute())
        goTo(*destination);
}

std::optional<LibraryRoute> NowPlayingModel::albumRoute() const
{
    const auto track = currentTrack();
    if (!track || !track->albumID())
        return std::nullopt;
    // A partial album: only the id is required, and a missing title becomes "". Whatever else the
    // album page shows cannot come from here.
    Album album;
    album.id = *track->albumID();
    album.title = track->albumTitle().value_or("");
    album.artist = track->artist();
    album.setArtwork(track->artwork());
    return LibraryRoute::album(std::move(album));
}

std::optional<LibraryRoute> NowPlayingModel::artistRoute() const
{
    const auto track = currentTrack();
    if (!track || !track->artistID())
        return std::nullopt;
    Artist artist;
    artist.id = *track->artistID();
    artist.name = track->artist().value_or("");
    return LibraryRoute::browseArtist(std::move(artist));
}

// Reads the cache only and never starts a request; loadYear() fills it, and yearsChanged then
// refreshes the album line.
std::optional<int64_t> NowPlayingModel::year() const
{
    const auto track = currentTrack();
    if (!track || !track->albumID())
        return std::nullopt;
    const auto found = m_years.find(*track->albumID());
    return found != m_years.end() ? std::optional(found->second) : std::nullopt;
}

bool NowPlayingModel::hasTrack() const
{
    return currentTrack().has_value();
}

QString NowPlayingModel::albumIDText() const
{
    // A missing album id gives "", which followAlbum() takes as no album.
    const auto track = currentTrack();
    return track && track->albumID() ? QString::fromStdString(track->albumID()->rawValue) : QString();
}

QString NowPlayingModel::albumLine() const
{
    const auto track = currentTrack();
    if (!track || !track->albumTitle())
        return {};
    // Title "Harbour" with an album id and cached year 1999 gives "Harbour · 1999 ›"; without the
    // year "Harbour ›"; without the id just "Harbour", since the year is looked up by id as well.
    QString line = QString::fromStdString(*track->albumTitle());
    if (const auto cached = year())
        line += QStringLiteral(" \u00b7 ") + QString::number(*cached);
    if (track->albumID())
        line += QString::fromUtf8(linkSuffix);
    return line;
}

QString NowPlayingModel::artistLine() const
{
    const auto track = currentTrack();
    if (!track || !track->artist())
        return {};
    QString line = QString::fromStdString(*track->artist());
    // The same id that artistRoute() requires, so a line with the arrow is one that goToArtist()
    // can follow.
    if (track->artistID())
        line += QString::fromUtf8(linkSuffix);
    return line;
}

QCoro::Task<void> NowPlayingModel::toggleFavourite()
{
    // A plain pointer is enough, as the player is not used after the wait below.
    Player *player = m_context.player;
    const auto edits = m_context.edits;
    if (!player || !edits)
        co_return;
    const auto track = player->currentTrack();
    if (!track)
        co_return;
    // The edits report a failure themselves; the task owns a copy of what it needs.
    co_await edits->toggleFavourite(track->id(), track->isFavourite().value_or(false), m_tasks.token());
}

QCoro::Task<void> NowPlayingModel::startRadio()
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    const auto track = player->currentTrack();
    if (!track)
        co_return;
    // One seed feeds both the source and the context, so what is played and what is shown as
    // playing describe the same track.
    const MixSeed seed = MixSeed::track(track->id());
    RadioSource source = RadioSource::seed(seed);
    PlayContext context = PlayContext::radio(seed, track->title(), track->artwork());
    co_await player->startRadio(std::move(source), std::move(context), true);
}

QCoro::Task<void> NowPlayingModel::loadYear(std::optional<ItemID> album, CancelToken token)
{
    if (!album || m_years.contains(*album) || !m_context.server)
        co_return;
    // `album` is a by-value parameter and lives in the coroutine frame, so the lambda below may
    // refer to it across the wait. The lambda also reads the model through `this`, so it may be
    // called only after guard.check().
    OwnerGuard guard(this, token);
    // This copy keeps the server alive for the request even if the model goes away meanwhile.
    const std::shared_ptr<MusicServer> server = m_context.server;
    const auto stillOnAlbum = [this, &album] {
        const auto track = currentTrack();
        return track && track->albumID() == album;
    };
    try {
        const AlbumDetail detail = co_await server->albumDetail(*album, token);
        guard.check();
        if (!stillOnAlbum() || !detail.album.year)
            co_return;
        // The change is made on a copy so that assignChanged can compare it with the old map and
        // signal only a real difference.
        auto years = m_years;
        years[*album] = *detail.album.year;
        if (assignChanged(m_years, std::move(years)))
            Q_EMIT yearsChanged();
    } catch (const ServerError &error) {
        // A failed request skips the check in the try block, so the guard has to be asked again
        // before the model is read.
        guard.check();
        if (stillOnAlbum() && m_context.onServerError)
            m_context.onServerError(error);
    }
}

// The scope stays set after its load has ended, so a failed lookup is not repeated for the same
// album until another album is followed or stopFollowingAlbum() is called.
void NowPlayingModel::followAlbum(const QString &album)
{
    // The task is bound to the album: the same album again (another of its tracks) restarts nothing.
    if (m_yearTask && album == m_followedAlbum)
        return;
    m_followedAlbum = album;
    // Replacing the scope ends the previous album's load. The new scope hangs on the token of
    // m_tasks, so it is cancelled along with the model's other work.
    m_yearTask = std::make_unique<TaskScope>(m_tasks.token());
    // For "" the id stays empty and loadYear() returns at once, but the previous load has been
    // dropped all the same.
    std::optional<ItemID> id;
    if (!album.isEmpty())
        id = ItemID::jellyfin(album.toStdString());
    m_yearTask->start(loadYear(std::move(id), m_yearTask->token()));
}

void NowPlayingModel::stopFollowingAlbum()
{
    m_yearTask.reset();
    m_followedAlbum.clear();
}

QCoro::Task<void> NowPlayingModel::saveQueue()
{
    // Taken before the wait, so later typing in the prompt does not alter the name being saved: "
    // Road trip " is saved as "Road trip".
    const QString trimmed = m_name.trimmed();
    if (isBlank(trimmed))
        co_return;
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    OwnerGuard guard(this, m_tasks.token());
    // Copied before the wait and possibly null; the save itself works without it, only the
    // revision is then not raised.
    const auto edits = m_context.edits;
    try {
        co_await player->saveQueueAsPlaylist(trimmed.toStdString());
        guard.check();
        setSaveNotice(std::nullopt);
        if (edits)
            edits->raisePlaylistsRevision();
    } catch (const ServerError &error) {
        guard.check();
        setSaveNotice(LibraryEdits::failureText(error));
    }
}

void NowPlayingModel::favourite()
{
    m_tasks.start(toggleFavourite());
}

void NowPlayingModel::save()
{
    m_tasks.start(saveQueue());
}

void NowPlayingModel::askSaveName()
{
    // Name and notice are reset before isNaming is raised, so the prompt never appears with the
    // text or the failure of an earlier save.
    setName({});
    clearSaveNotice();
    setNaming(true);
}

void NowPlayingModel::addQueueToPlaylist()
{
    Player *player = m_context.player;
    if (!player || player->queue().empty())
        return;
    // The tracks are copied out of the queue, so the request keeps its contents when the queue
    // changes while the sheet is open.
    std::vector<Track> tracks;
    tracks.reserve(player->queue().size());
    for (const QueueEntry &entry : player->queue())
        tracks.push_back(entry.track);
    setAddRequest(AddToPlaylistRequest::make(std::move(tracks), "Queue"));
}

} // namespace ostrel
