/*
 * Loads and holds the state of the artists browser: the artists, the selection, an optional album
 * filter, and the albums and tracks that follow from them. select() and selectAlbum() change the
 * state at once and start a task for the missing data; load() fetches the artists and then
 * whatever the selection needs. Each loader numbers its requests and, after waiting, checks that
 * the model still exists, that no newer answer was applied and that it was not cancelled. The
 * private setters emit a signal only on a real change, and most end in refreshShown(), which
 * rebuilds the lists on screen.
 */
#include "OstrelScreens/artists/ArtistsBrowserModel.h"

#include "OstrelCore/json/Json.h"
#include "OstrelCore/library/NameRules.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"
#include "OstrelScreens/library/context/LibraryText.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// A missing, zero, negative or non-finite value gives the default height, while a positive one
// that is too small is raised to the minimum. The finite test matters because a NaN would pass the
// comparison with 0.
double restoredHeight(const SettingsStore &defaults)
{
    const double stored = defaults.doubleValue(ArtistsBrowserModel::browserHeightKey).value_or(0);
    if (!std::isfinite(stored) || stored <= 0)
        return ArtistsBrowserModel::defaultHeight;
    return std::max(stored, ArtistsBrowserModel::minimumHeight);
}

// The artist is stored as JSON text. A text that does not decode counts as no stored artist, so a
// damaged setting cannot keep the browser from opening.
std::optional<ItemID> restoredArtist(const SettingsStore &defaults)
{
    const auto stored = defaults.stringValue(ArtistsBrowserModel::lastArtistKey);
    if (!stored)
        return std::nullopt;
    try {
        return decodeJson<ItemID>(*stored);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

bool isAllOrCompilations(const ArtistsBrowserModel::Selection &selection)
{
    return selection.kind != ArtistsBrowserModel::Selection::Kind::artist;
}

} // namespace

// Restores the last height and artist before anyone listens, so the fields are set directly and no
// signal is emitted. Nothing is requested yet; that starts with load().
ArtistsBrowserModel::ArtistsBrowserModel(LibraryContext context, CompilationList *compilations,
                                         std::shared_ptr<SettingsStore> defaults, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_compilations(compilations), m_defaults(std::move(defaults))
{
    m_browserHeight = restoredHeight(*m_defaults);
    if (const auto artist = restoredArtist(*m_defaults)) {
        m_selection = Selection::ofArtist(*artist);
        // The stored artist may be gone from the server. Until loadArtists() has found it in the
        // list, loadSelection() asks for none of its albums.
        m_isArtistConfirmed = false;
    }
    if (m_compilations) {
        connect(m_compilations, &CompilationList::albumsChanged, this, &ArtistsBrowserModel::refreshShown);
        connect(m_compilations, &CompilationList::stateChanged, this, &ArtistsBrowserModel::refreshShown);
    }
}

ArtistsBrowserModel::~ArtistsBrowserModel() = default;

// The height is stored even when it equals the current one; only the signal depends on a change.
void ArtistsBrowserModel::setBrowserHeight(double height)
{
    m_defaults->setDouble(browserHeightKey, height);
    if (assignChanged(m_browserHeight, height))
        Q_EMIT browserHeightChanged();
}

// --- derived ------------------------------------------------------------------------------------------

std::vector<Album> ArtistsBrowserModel::shownAlbums() const
{
    // Compilations come from the shared list, any other selection gives the full album list. Under
    // an artist that list is still returned, though the browser shows blocks then.
    if (m_selection.kind == Selection::Kind::compilations)
        return m_compilations ? m_compilations->albums() : std::vector<Album>{};
    return m_allAlbums;
}

LoadState ArtistsBrowserModel::albumsState() const
{
    // Without a compilation list the state stays loading, which goes with the empty list
    // shownAlbums() gives in that case.
    if (m_selection.kind == Selection::Kind::compilations)
        return m_compilations ? m_compilations->state() : LoadState::loading;
    return m_allAlbumsState;
}

// The blocks whose tracks are in the table. Under All and Compilations that is at most the one
// block loaded for the chosen album; under an artist it is all blocks, or those that match the
// filter.
std::vector<ArtistAlbumBlock> ArtistsBrowserModel::visibleBlocks() const
{
    if (isAllOrCompilations(m_selection))
        return m_soloBlock ? std::vector<ArtistAlbumBlock>{*m_soloBlock} : std::vector<ArtistAlbumBlock>{};
    if (!m_albumFilter)
        return m_blocks;
    std::vector<ArtistAlbumBlock> out;
    for (const ArtistAlbumBlock &block : m_blocks)
        if (block.album.album.id == *m_albumFilter)
            out.push_back(block);
    return out;
}

// Goes by m_blocksArtist and not by the selection: while the albums of a newly chosen artist are
// loading, the old blocks are still there, and this names the artist they belong to.
std::optional<Artist> ArtistsBrowserModel::selectedArtist() const
{
    if (!m_blocksArtist)
        return std::nullopt;
    for (const Artist &artist : m_artists.values())
        if (artist.id == *m_blocksArtist)
            return artist;
    // An artist that is missing from the list still gets a value, with the known id and the name
    // taken from the first track of the first block. Without tracks the name is empty.
    Artist made;
    made.id = *m_blocksArtist;
    if (!m_blocks.empty() && !m_blocks.front().tracks.empty())
        made.name = m_blocks.front().tracks.front().primaryArtist().value_or(std::string());
    return made;
}

// With two own albums, one compilation and 30 songs the text reads "2 albums · 1 compilation · 30
// songs". Kinds with a count of 0 are left out, but the songs are added in any case, so the text
// is not empty.
std::string ArtistsBrowserModel::artistSummary() const
{
    int64_t albums = 0;
    int64_t compilations = 0;
    int64_t songs = 0;
    for (const ArtistAlbumBlock &block : m_blocks) {
        ++(block.album.appearsOnly ? compilations : albums);
        songs += static_cast<int64_t>(block.tracks.size());
    }
    std::string summary;
    const auto add = [&](const std::string &part) {
        if (!summary.empty())
            summary += " \u00b7 ";
        summary += part;
    };
    if (albums > 0)
        add(countText(albums, "album"));
    if (compilations > 0)
        add(countText(compilations, "compilation"));
    add(countText(songs, "song"));
    return summary;
}

// --- operations -----------------------------------------------------------------------------------------

void ArtistsBrowserModel::select(Selection selection)
{
    // Choosing the current selection again still has an effect while an album is chosen: it goes
    // on and clears the filter.
    if (selection == m_selection && !m_albumFilter)
        return;
    setSelection(selection);
    // An explicit choice needs no check against the artist list, unlike the one restored at the
    // start.
    setArtistConfirmed(true);
    setAlbumFilter(std::nullopt);
    // The task goes before its result is cleared, so that a pending answer for the old album does
    // not fill the block again.
    cancelSoloTask();
    setSoloBlock(std::nullopt);
    setSoloState(LoadState::ready);
    if (selection.kind == Selection::Kind::artist) {
        try {
            // The artist is kept for the next start only, so a failure to encode it is ignored and
            // the selection goes on.
            m_defaults->setString(lastArtistKey, encodeJson(*selection.artist));
        } catch (const JsonError &) {
        }
    } else {
        m_defaults->remove(lastArtistKey);
    }
    startSelectionTask();
}

// Under an artist the filter only narrows blocks that are already loaded, so no request is made.
// Under All or Compilations the tracks of the album have to be fetched.
void ArtistsBrowserModel::selectAlbum(std::optional<ItemID> album)
{
    if (album == m_albumFilter)
        return;
    cancelSoloTask();
    if (m_selection.kind == Selection::Kind::artist) {
        if (album) {
            const bool listed = std::any_of(m_blocks.begin(), m_blocks.end(), [&](const ArtistAlbumBlock &block) {
                return block.album.album.id == *album;
            });
            // An album outside the loaded blocks is turned down, since filtering by it would leave
            // the table empty.
            if (!listed)
                return;
        }
        setAlbumFilter(album);
        return;
    }
    setAlbumFilter(album);
    // Dropping the old block first keeps the tracks of the previous album from standing under the
    // new choice, and makes loadSolo() report loading.
    setSoloBlock(std::nullopt);
    if (album)
        startSoloTask(*album);
    else
        setSoloState(LoadState::ready);
}

// Repeats the request for the chosen album, for instance after a failure. Under an artist, or
// without a filter, there is nothing to repeat.
void ArtistsBrowserModel::retrySolo()
{
    if (!isAllOrCompilations(m_selection) || !m_albumFilter)
        return;
    cancelSoloTask();
    startSoloTask(*m_albumFilter);
}

// Gives the request a scope of its own in place of the previous one, so an earlier selection's
// request is let go without touching other tasks. The scope is built on the token of m_tasks. The
// argument false says that nobody has loaded the compilations for this call.
void ArtistsBrowserModel::startSelectionTask()
{
    m_selectionTask = std::make_unique<TaskScope>(m_tasks.token());
    m_selectionTask->start(loadSelection(false, m_selectionTask->token()));
}

void ArtistsBrowserModel::startSoloTask(ItemID album)
{
    m_soloTask = std::make_unique<TaskScope>(m_tasks.token());
    m_soloTask->start(loadSolo(std::move(album), m_soloTask->token()));
}

void ArtistsBrowserModel::cancelSoloTask()
{
    m_soloTask.reset();
}

// Fetches the artists first, because they decide whether a restored artist is kept, and only then
// loads what the selection needs.
QCoro::Task<void> ArtistsBrowserModel::load(CancelToken token)
{
    QPointer<ArtistsBrowserModel> self(this);
    const QPointer<CompilationList> compilations = m_compilations;
    std::optional<QCoro::Task<void>> compilationsTask;
    if (compilations) {
        // Under an artist the compilations serve only the pinned row, so they load on the side
        // with the model's own token. Otherwise the load is started here and awaited below, which
        // lets it run alongside the artist request.
        if (m_selection.kind == Selection::Kind::artist)
            m_tasks.start(compilations->load(m_tasks.token())); // nobody waits for it
        else
            compilationsTask.emplace(compilations->load(token));
    }
    co_await loadArtists(token);
    if (compilationsTask)
        co_await *compilationsTask;
    // The model may have been destroyed during the wait. The guarded pointer has to be tested
    // before any member is used.
    if (!self || token.isCancelled())
        co_return;
    co_await loadSelection(isAllOrCompilations(m_selection), token);
}

void ArtistsBrowserModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

QCoro::Task<void> ArtistsBrowserModel::loadArtists(CancelToken token)
{
    // Numbers the request. If request 2 answers before request 1, the applied number is 2, and the
    // late answer 1 is dropped because 2 >= 1. In the other order both are applied, one after the
    // other.
    const int64_t generation = ++m_artistsGeneration;
    QPointer<ArtistsBrowserModel> self(this);
    // A copy of the shared pointer keeps the server object alive for the whole request, even if
    // the model goes away meanwhile.
    const std::shared_ptr<MusicServer> server = m_context.server;
    std::vector<Artist> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->albumArtists(token);
    } catch (const ServerError &error) {
        // The error is only noted here, so that the checks below come first and an outdated or
        // cancelled request reports nothing.
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || m_artistsApplied >= generation || token.isCancelled())
        co_return;
    m_artistsApplied = generation;
    if (failure) {
        reportServerError(m_context.onServerError, *failure);
        // self is tested again because the error handler runs foreign code, which may destroy the
        // model. A list that is already there stays on screen, and its state is left alone.
        if (self && m_artists.values().empty())
            setArtistsState(loadState(*failure));
        co_return;
    }
    setArtists(std::move(answer));
    setArtistsState(LoadState::ready);
    if (m_selection.kind != Selection::Kind::artist)
        co_return;
    const ItemID chosen = *m_selection.artist;
    const bool listed = std::any_of(m_artists.values().begin(), m_artists.values().end(),
                                    [&](const Artist &artist) { return artist.id == chosen; });
    // Being listed confirms the artist. One that is missing is dropped only if it was merely
    // restored; an artist the user chose stays selected although the list does not hold it.
    if (listed) {
        setArtistConfirmed(true);
    } else if (!m_isArtistConfirmed) {
        setSelection(Selection::all());
        setArtistConfirmed(true);
        setAlbumFilter(std::nullopt);
        setBlocks({});
        setBlocksArtist(std::nullopt);
        setBlocksState(LoadState::ready);
        // Forgets the stored artist, so the next start does not try it again.
        m_defaults->remove(lastArtistKey);
    }
}

// Loads what the current selection needs. The flag tells whether the caller has already seen to
// the compilations; if not, they are loaded here for All, which needs their ids to put them first.
QCoro::Task<void> ArtistsBrowserModel::loadSelection(bool compilationsLoaded, CancelToken token)
{
    QPointer<ArtistsBrowserModel> self(this);
    switch (m_selection.kind) {
    case Selection::Kind::compilations:
        // The albums come from the CompilationList itself, so only the tracks of a chosen album
        // are left to load.
        if (m_albumFilter)
            co_await loadSolo(*m_albumFilter, token);
        co_return;
    case Selection::Kind::artist:
        if (m_isArtistConfirmed)
            co_await loadBlocks(*m_selection.artist, token);
        co_return;
    case Selection::Kind::all:
        break;
    }
    if (compilationsLoaded || !m_compilations) {
        co_await loadAllAlbums(token);
    } else {
        // Started before the album request and awaited after it, so the two overlap rather than
        // add up their waiting times.
        QCoro::Task<void> compilations = m_compilations->load(token);
        co_await loadAllAlbums(token);
        co_await compilations;
    }
    if (!self || token.isCancelled())
        co_return;
    // loadAllAlbums() may have sorted with the ids known at that moment. Now that the compilations
    // are in, the order is worked out again from the unsorted list; an unchanged result emits
    // nothing.
    setAllAlbums(pinnedFirst(m_everyAlbum, m_compilations ? m_compilations->ids() : std::unordered_set<ItemID>{}));
    if (m_albumFilter)
        co_await loadSolo(*m_albumFilter, token);
}

QCoro::Task<void> ArtistsBrowserModel::loadAllAlbums(CancelToken token)
{
    const int64_t generation = ++m_allGeneration;
    // Loading is shown only when there is no list yet. During a refresh the old albums stay with
    // their state.
    if (m_everyAlbum.empty())
        setAllAlbumsState(LoadState::loading);
    QPointer<ArtistsBrowserModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    AlbumList answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->albums(AlbumSort::name, std::nullopt, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || m_allApplied >= generation || token.isCancelled())
        co_return;
    m_allApplied = generation;
    if (failure) {
        reportServerError(m_context.onServerError, *failure);
        if (self && m_everyAlbum.empty())
            setAllAlbumsState(loadState(*failure));
        co_return;
    }
    // The server's own order is kept apart from the shown one, so the compilations can be moved to
    // the front afresh whenever their ids change. It must be set first, as the next line reads it.
    setEveryAlbum(*answer);
    setAllAlbums(pinnedFirst(m_everyAlbum, m_compilations ? m_compilations->ids() : std::unordered_set<ItemID>{}));
    setAllAlbumsState(LoadState::ready);
}

QCoro::Task<void> ArtistsBrowserModel::loadBlocks(ItemID artist, CancelToken token)
{
    const int64_t generation = ++m_blocksGeneration;
    // Loading is reported only when no blocks are there to show. Changing from one artist to
    // another leaves the earlier blocks in place until the answer arrives.
    if (m_blocksArtist != artist && m_blocks.empty())
        setBlocksState(LoadState::loading);
    QPointer<ArtistsBrowserModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    ArtistTracks answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->artistTracks(artist, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // Beside the usual checks, the selection must still be this artist; otherwise the blocks of an
    // artist already left would be put on screen.
    if (!self || m_blocksApplied >= generation || m_selection != Selection::ofArtist(artist) || token.isCancelled())
        co_return;
    m_blocksApplied = generation;
    if (failure) {
        reportServerError(m_context.onServerError, *failure);
        if (!self)
            co_return;
        // An artist unknown to the server is an answer and not a failure: the blocks become empty
        // and the state ready. Other errors keep the blocks and change only the state.
        if (*failure == ServerError::Kind::notFound) {
            setBlocks({});
            setBlocksArtist(artist);
            setBlocksState(LoadState::ready);
        } else {
            setBlocksState(loadState(*failure));
        }
        co_return;
    }
    setBlocks(ArtistAlbumBlock::blocks(answer.albums, answer.tracks));
    setBlocksArtist(artist);
    setBlocksState(LoadState::ready);
    // A reload may have lost the filtered album. The filter is cleared then, so the table shows
    // all blocks instead of none.
    if (m_albumFilter) {
        const bool listed = std::any_of(m_blocks.begin(), m_blocks.end(), [&](const ArtistAlbumBlock &block) {
            return block.album.album.id == *m_albumFilter;
        });
        if (!listed)
            setAlbumFilter(std::nullopt);
    }
}

// Fetches the tracks of one album under All or Compilations and wraps them as a block. The id is
// taken by value: callers pass the current filter, which may change while the coroutine waits.
QCoro::Task<void> ArtistsBrowserModel::loadSolo(ItemID album, CancelToken token)
{
    const int64_t generation = ++m_soloGeneration;
    // Reloading the album that is already shown keeps its tracks on screen without a loading
    // state.
    if (!m_soloBlock || m_soloBlock->album.album.id != album)
        setSoloState(LoadState::loading);
    QPointer<ArtistsBrowserModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    std::vector<Track> tracks;
    std::optional<ServerError> failure;
    try {
        tracks = co_await server->albumTracks(album, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // The answer counts only if the same album is still chosen and no artist has been selected in
    // the meantime.
    if (!self || m_soloApplied >= generation || !isAllOrCompilations(m_selection) || m_albumFilter != album ||
        token.isCancelled())
        co_return;
    m_soloApplied = generation;
    if (failure) {
        reportServerError(m_context.onServerError, *failure);
        if (!self)
            co_return;
        if (*failure == ServerError::Kind::notFound) {
            setSoloBlock(std::nullopt);
            setSoloState(LoadState::ready);
        } else {
            setSoloState(loadState(*failure));
        }
        co_return;
    }
    // Title, year and artwork come from the album list when it holds this id. If it does not, only
    // the id is known, and the title is taken from the first track.
    Album shown;
    shown.id = album;
    bool found = false;
    for (const Album &candidate : shownAlbums())
        if (candidate.id == album) {
            shown = candidate;
            found = true;
            break;
        }
    if (!found && !tracks.empty())
        shown.title = tracks.front().albumTitle().value_or(std::string());
    // Marked as a full album, with its count equal to the tracks received, so the headings treat
    // it as an own album and do not write "N of M songs".
    const ArtistAlbum wrapped{shown, false, static_cast<int64_t>(tracks.size())};
    const std::vector<ArtistAlbumBlock> made = ArtistAlbumBlock::blocks({wrapped}, tracks);
    // No block is made when grouping yields none; the state is still ready, which tells an empty
    // album from one still loading.
    setSoloBlock(made.empty() ? std::nullopt : std::optional<ArtistAlbumBlock>(made.front()));
    setSoloState(LoadState::ready);
}

// Starts the given tracks under a context that names their origin: the artist, the single album,
// or a general label while neither is loaded. Without a player nothing happens.
QCoro::Task<void> ArtistsBrowserModel::play(std::vector<Track> tracks, int64_t startIndex)
{
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    PlayContext context{"Artists"};
    if (m_selection.kind == Selection::Kind::artist) {
        if (const auto artist = selectedArtist())
            context = PlayContext::artist(*artist);
    } else {
        context = m_soloBlock ? PlayContext::album(m_soloBlock->album.album) : PlayContext{"Albums"};
    }
    co_await player->play(std::move(tracks), startIndex, false, std::move(context), true);
}

QCoro::Task<void> ArtistsBrowserModel::startRadio()
{
    const auto artist = selectedArtist();
    const QPointer<Player> player = m_context.player;
    if (!artist || !player)
        co_return;
    QPointer<ArtistsBrowserModel> self(this);
    const MixSeed seed = MixSeed::artist(artist->id);
    co_await player->startRadio(RadioSource::seed(seed), PlayContext::radio(seed, artist->name, artist->photo), true);
    // Both objects may be gone after the wait, so both pointers are tested before the player's
    // notice is copied.
    if (self && player)
        setNotice(player->notice());
}

QCoro::Task<void> ArtistsBrowserModel::shuffle()
{
    const auto artist = selectedArtist();
    if (!artist)
        co_return;
    QPointer<ArtistsBrowserModel> self(this);
    // The copy lives in the coroutine, so the play call does not run on a member of a model that
    // may be destroyed while it waits.
    const LibraryContext library = m_context;
    const std::optional<std::string> outcome = co_await library.play(
        LibraryScope::artist(artist->id), LibraryPlayOrder::shuffled(), PlayContext::artist(*artist));
    if (self)
        setNotice(outcome);
}

// --- QML --------------------------------------------------------------------------------------------------

void ArtistsBrowserModel::selectArtist(const QString &artistID)
{
    // QML passes the raw id, which is wrapped into a full ItemID here. The artist need not be in
    // the loaded list.
    select(Selection::ofArtist(ItemID::jellyfin(artistID.toStdString())));
}

void ArtistsBrowserModel::chooseAlbum(const QString &albumID)
{
    selectAlbum(albumID.isEmpty() ? std::nullopt : std::optional<ItemID>(ItemID::jellyfin(albumID.toStdString())));
}

// Joins the tracks of the visible blocks in their order, so startIndex counts across blocks: with
// blocks of 10 and 8 tracks, index 12 is the third track of the second.
void ArtistsBrowserModel::playVisible(int startIndex)
{
    std::vector<Track> tracks;
    for (const ArtistAlbumBlock &block : visibleBlocks())
        tracks.insert(tracks.end(), block.tracks.begin(), block.tracks.end());
    m_tasks.start(play(std::move(tracks), startIndex));
}

void ArtistsBrowserModel::radio()
{
    m_tasks.start(startRadio());
}

void ArtistsBrowserModel::shuffleArtist()
{
    m_tasks.start(shuffle());
}

QString ArtistsBrowserModel::selectionKind() const
{
    // The switch names each kind and has no default, so a compiler can warn when a new kind is
    // added.
    switch (m_selection.kind) {
    case Selection::Kind::all:
        return QStringLiteral("all");
    case Selection::Kind::compilations:
        return QStringLiteral("compilations");
    case Selection::Kind::artist:
        break;
    }
    return QStringLiteral("artist");
}

QString ArtistsBrowserModel::selectedArtistIDText() const
{
    return m_selection.artist ? QString::fromStdString(m_selection.artist->rawValue) : QString();
}

QString ArtistsBrowserModel::albumFilterText() const
{
    return m_albumFilter ? QString::fromStdString(m_albumFilter->rawValue) : QString();
}

QString ArtistsBrowserModel::selectedArtistName() const
{
    const auto artist = selectedArtist();
    return artist ? QString::fromStdString(artist->name) : QString();
}

// --- setters ------------------------------------------------------------------------------------------

void ArtistsBrowserModel::setArtists(std::vector<Artist> artists)
{
    // The holder is compared first because assigning equal values would otherwise emit a signal
    // and rebuild the shown lists for nothing.
    if (artists == m_artists.values())
        return;
    m_artists.setValues(std::move(artists));
    Q_EMIT artistsChanged();
    refreshShown();
}

void ArtistsBrowserModel::setArtistsState(LoadState state)
{
    if (assignChanged(m_artistsState, state))
        Q_EMIT artistsStateChanged();
}

void ArtistsBrowserModel::setSelection(Selection selection)
{
    if (!assignChanged(m_selection, std::move(selection)))
        return;
    Q_EMIT selectionChanged();
    // Selection and filter decide what is visible, so the shown lists follow each change of them.
    // Listeners hear the specific signal first and shownChanged after it.
    refreshShown();
}

void ArtistsBrowserModel::setAlbumFilter(std::optional<ItemID> album)
{
    if (!assignChanged(m_albumFilter, std::move(album)))
        return;
    Q_EMIT albumFilterChanged();
    refreshShown();
}

void ArtistsBrowserModel::setBlocks(std::vector<ArtistAlbumBlock> blocks)
{
    if (!assignChanged(m_blocks, std::move(blocks)))
        return;
    Q_EMIT blocksChanged();
    refreshShown();
}

// Has no signal of its own; shownChanged from refreshShown() tells listeners that selectedArtist()
// may differ now.
void ArtistsBrowserModel::setBlocksArtist(std::optional<ItemID> artist)
{
    if (!assignChanged(m_blocksArtist, std::move(artist)))
        return;
    refreshShown();
}

void ArtistsBrowserModel::setBlocksState(LoadState state)
{
    if (assignChanged(m_blocksState, state))
        Q_EMIT blocksStateChanged();
}

void ArtistsBrowserModel::setAllAlbums(std::vector<Album> albums)
{
    if (!assignChanged(m_allAlbums, std::move(albums)))
        return;
    Q_EMIT allAlbumsChanged();
    refreshShown();
}

void ArtistsBrowserModel::setEveryAlbum(std::vector<Album> albums)
{
    // Emits nothing, as this list is only the source from which setAllAlbums() is fed.
    m_everyAlbum = std::move(albums);
}

void ArtistsBrowserModel::setAllAlbumsState(LoadState state)
{
    if (!assignChanged(m_allAlbumsState, state))
        return;
    Q_EMIT allAlbumsStateChanged();
    refreshShown();
}

void ArtistsBrowserModel::setSoloBlock(std::optional<ArtistAlbumBlock> block)
{
    if (!assignChanged(m_soloBlock, std::move(block)))
        return;
    Q_EMIT soloBlockChanged();
    refreshShown();
}

void ArtistsBrowserModel::setSoloState(LoadState state)
{
    if (assignChanged(m_soloState, state))
        Q_EMIT soloStateChanged();
}

void ArtistsBrowserModel::setNotice(std::optional<std::string> notice)
{
    if (assignChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

void ArtistsBrowserModel::setArtistConfirmed(bool confirmed)
{
    if (assignChanged(m_isArtistConfirmed, confirmed))
        Q_EMIT isArtistConfirmedChanged();
}

// Rebuilds the list objects for the shown albums and the visible tracks from the current state.
// Both are filled before shownChanged goes out, so a listener finds them matching each other.
void ArtistsBrowserModel::refreshShown()
{
    m_shownAlbums.setValues(shownAlbums());
    std::vector<Track> tracks;
    for (const ArtistAlbumBlock &block : visibleBlocks())
        tracks.insert(tracks.end(), block.tracks.begin(), block.tracks.end());
    m_visibleTracks.setValues(std::move(tracks));
    Q_EMIT shownChanged();
}

} // namespace ostrel
