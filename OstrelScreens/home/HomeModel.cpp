/*
 * Turns the saved snapshot, loaded data and the listening history into row lists, row names and
 * signals for the home page, and opens or plays what the user picks. Data goes to a setter, which
 * fills the row's list, and then to markRow, which records whether the row has content.
 * derivedChanged recomputes the visible, placed, waiting and longer-list names from that state and
 * signals only real differences. Rows in m_attempted neither wait nor make a settings change start
 * a refresh. A list must be filled before its row is marked, or the row would appear ahead of its
 * data.
 */
#include "OstrelScreens/home/HomeModel.h"

#include "OstrelCore/home/HomeCalendar.h"
#include "OstrelCore/home/RecentLists.h"
#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/home/HomeLayout.h"
#include "OstrelScreens/home/RelativeTimeText.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelStore/history/ListeningHistoryStore.h"

#include <QPointer>
#include <algorithm>

#include <algorithm>

namespace ostrel {

namespace {

QString homeText(const std::optional<std::string> &text)
{
    return text ? QString::fromStdString(*text) : QString();
}

QVariant homeArtwork(const std::optional<Artwork> &artwork)
{
    return artwork ? QVariant::fromValue(*artwork) : QVariant();
}

// The reference is the CollectionRef as JSON text. No reference gives an empty string, which is
// what radio, station and mix entries of the history end up with.
QString homeReference(const std::optional<CollectionRef> &ref)
{
    return ref ? QString::fromStdString(encodeJson(*ref)) : QString();
}

// Copies at most count values from the front. The min keeps the end iterator inside a shorter
// vector: 5 values with a count of 8 give all 5.
template <typename T>
std::vector<T> homeFirst(const std::vector<T> &values, std::size_t count)
{
    return std::vector<T>(values.begin(), values.begin() + std::ptrdiff_t(std::min(values.size(), count)));
}

QVariant homeMixRole(const HomeMix &mix, int role)
{
    switch (role) {
    case 0:
        return QString::fromStdString(mix.id());
    case 1:
        return QString::fromStdString(mix.title);
    case 2:
        return QString::fromStdString(mix.tileTitle);
    case 3:
        return homeArtwork(mix.artwork);
    }
    return {};
}

// Roles 0 to 3 pass to homeMixRole unchanged, so the first four role names of m_mixes must keep
// the order of the plain mix lists. A missing artist line or palette gives an invalid QVariant,
// not an empty value.
QVariant homeCardRole(const HomeMixCard &card, int role)
{
    switch (role) {
    case 0:
    case 1:
    case 2:
    case 3:
        return homeMixRole(card.mix, role);
    case 4:
        return card.artists ? QVariant(QString::fromStdString(*card.artists)) : QVariant();
    case 5:
        return card.palette ? QVariant::fromValue(*card.palette) : QVariant();
    case 6:
        return card.artistLineAnswered;
    }
    return {};
}

QVariant homeOnThisDayRole(const OnThisDayAlbum &item, int role)
{
    switch (role) {
    case 0:
        return QString::fromStdString(item.album.id.rawValue);
    case 1:
        return QString::fromStdString(item.album.title);
    case 2:
        return homeText(item.album.artist);
    case 3:
        return homeArtwork(item.album.artwork());
    case 4:
        // Plain decimal digits, no grouping separator.
        return QStringLiteral("On this day, ") + QString::number(item.year);
    case 5:
        return homeReference(CollectionRef::album(item.album));
    }
    return {};
}

} // namespace

// A role's place in each name list is the number its role function switches on: "artists" is the
// fifth name of m_mixes, so homeCardRole answers it in case 4. Names and cases must change
// together, and a full list and its cut copy need the same names. m_queueActions takes m_context
// and not setup.context, which has been moved from by then.
HomeModel::HomeModel(Setup setup, QObject *parent)
    : QObject(parent), m_context(std::move(setup.context)), m_history(std::move(setup.history)),
      m_snapshots(std::move(setup.snapshots)), m_defaults(std::move(setup.defaults)),
      m_artworkCache(setup.artworkCache), m_clock(std::move(setup.clock)), m_calendar(std::move(setup.calendar)),
      m_mixes({"mixID", "title", "tileTitle", "artwork", "artists", "palette", "artistLineAnswered"}, &homeCardRole),
      m_genreAndDecadeMixes({"mixID", "title", "tileTitle", "artwork"}, &homeMixRole),
      m_shownGenreAndDecadeMixes({"mixID", "title", "tileTitle", "artwork"}, &homeMixRole),
      m_recentlyPlayed({"title", "when", "artwork", "tileTitle", "reference", "subject"},
                       [this](const HistoryEntry &entry, int role) { return historyRole(entry, role); }),
      m_shownRecentlyPlayed({"title", "when", "artwork", "tileTitle", "reference", "subject"},
                            [this](const HistoryEntry &entry, int role) { return historyRole(entry, role); }),
      m_onThisDay({"albumID", "title", "artist", "artwork", "highlight", "reference"}, &homeOnThisDayRole),
      m_shownOnThisDay({"albumID", "title", "artist", "artwork", "highlight", "reference"}, &homeOnThisDayRole),
      m_queueActions(m_context)
{
    // historyRole and dayOf dereference the calendar without a check, so it has to be set before
    // anything can ask for a role or a day.
    if (!m_calendar)
        m_calendar = makeUserCalendar();
    // The cached names start at the values of an empty page, so the first derivedChanged signals
    // only what differs from it.
    m_shownVisibleRows = visibleRowNames();
    m_shownPlacedRows = placedRowNames();
    m_shownWaitingRows = waitingRowNames();
}

HomeModel::~HomeModel()
{
    QObject::disconnect(m_historyFollow);
}

QVariant HomeModel::historyRole(const HistoryEntry &entry, int role) const
{
    switch (role) {
    case 0:
        return QString::fromStdString(entry.title.value_or(std::string()));
    case 1:
        // The current time is read each time a card asks.
        return QString::fromStdString(relativeTimeText(entry.date, now(), *m_calendar, icu::Locale::getDefault()));
    case 2:
        return homeArtwork(entry.artwork);
    case 3:
        return homeText(entry.tileTitle);
    case 4:
        return homeReference(historyEntryRef(entry));
    case 5:
        return QString::fromStdString(encodeJson(entry.subject));
    }
    return {};
}

// --- reads -----------------------------------------------------------------------------------------------

Date HomeModel::now() const
{
    return m_clock ? m_clock() : Date::now();
}

int64_t HomeModel::dayOf(Date date) const
{
    return dayNumber(date, *m_calendar);
}

// Stations need no loaded content, so the row is added to a copy of the set. Putting it into
// m_rowsWithContent itself would keep showsFailure from ever being true.
std::vector<HomeRow> HomeModel::visibleRows() const
{
    std::set<HomeRow> withContent = m_rowsWithContent;
    withContent.insert(HomeRow::stations);
    return m_settings.visibleRows(withContent);
}

// A row waits while the settings show it, it has no content and nothing has attempted it yet. Once
// the first load has ended or the load has failed, no row waits, so no placeholder stays behind.
std::set<HomeRow> HomeModel::waitingRows() const
{
    const bool failed = m_state == LoadState::unreachable || m_state == LoadState::failed;
    if (m_firstLoadEnded || failed)
        return {};
    std::set<HomeRow> waiting;
    for (HomeRow row : allHomeRows)
        if (m_settings.isShown(row) && row != HomeRow::stations && !m_rowsWithContent.contains(row) &&
            !m_attempted.contains(row))
            waiting.insert(row);
    return waiting;
}

// A loading row holds its place on the page. With Recently added shown but empty, the row is
// placed while it waits and drops out once it is attempted and still has nothing.
std::vector<HomeRow> HomeModel::placedRows() const
{
    std::set<HomeRow> placed = waitingRows();
    placed.insert(m_rowsWithContent.begin(), m_rowsWithContent.end());
    placed.insert(HomeRow::stations);
    return m_settings.visibleRows(placed);
}

std::vector<Station> HomeModel::stations() const
{
    return availableStations(m_hasFavourites.value_or(false));
}

std::string HomeModel::subtitle() const
{
    // An empty name counts as no name, so the text never ends in a bare dot.
    if (!m_serverName || m_serverName->empty())
        return "on Jellyfin";
    return "on Jellyfin \u00b7 " + *m_serverName;
}

// Compares the full lists, since the cut ones never exceed shownLimit. A list of exactly
// shownLimit items has no more; one item beyond that does.
bool HomeModel::hasMore(HomeRow row) const
{
    switch (row) {
    case HomeRow::genreAndDecadeMixes:
        return genreAndDecadeMixes().size() > shownLimit;
    case HomeRow::recentPlaylists:
        return m_recentPlaylists.size() > shownLimit;
    case HomeRow::recentlyPlayed:
        return recentlyPlayed().size() > shownLimit;
    case HomeRow::onThisDay:
        return onThisDay().size() > shownLimit;
    case HomeRow::recentlyAdded:
        return m_recentlyAdded.size() > shownLimit;
    case HomeRow::mixesForYou:
    case HomeRow::stations:
        break;
    }
    return false;
}

std::optional<Artwork> HomeModel::featuredArtwork() const
{
    if (mixes().empty())
        return std::nullopt;
    return mixes().front().mix.artwork;
}

// A failed load is reported only when no row has content: rows restored from a snapshot stay on
// the page and hide the failure.
bool HomeModel::showsFailure() const
{
    return (m_state == LoadState::unreachable || m_state == LoadState::failed) && m_rowsWithContent.empty();
}

// Needs overlap between rows, so the union of several of these sets holds each server call once:
// both mix rows together need just played, genres and dated. Recently played asks for playlists
// too, because rebuildHistoryRows hands them to the merge along with the server's tracks.
std::set<HomeNeed> HomeModel::needsFor(HomeRow row)
{
    switch (row) {
    case HomeRow::mixesForYou:
        return {HomeNeed::played, HomeNeed::genres};
    case HomeRow::stations:
        return {HomeNeed::favourites};
    case HomeRow::genreAndDecadeMixes:
        return {HomeNeed::played, HomeNeed::genres, HomeNeed::dated};
    case HomeRow::recentPlaylists:
        return {HomeNeed::playlists};
    case HomeRow::recentlyPlayed:
        return {HomeNeed::serverPlayed, HomeNeed::playlists};
    case HomeRow::onThisDay:
        return {HomeNeed::dated};
    case HomeRow::recentlyAdded:
        return {HomeNeed::newest};
    }
    return {};
}

// --- setters ---------------------------------------------------------------------------------------------

void HomeModel::setState(LoadState state)
{
    if (!assignChanged(m_state, state))
        return;
    Q_EMIT stateChanged();
    // The waiting rows and showsFailure both read m_state, so a new state can change them though
    // no row changed.
    derivedChanged();
}

void HomeModel::setNotice(std::optional<std::string> notice)
{
    if (assignChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

void HomeModel::setServerName(std::optional<std::string> name)
{
    if (assignChanged(m_serverName, std::move(name)))
        Q_EMIT serverNameChanged();
}

// Compares the stations and not the flag, since an unknown answer counts as false: going from
// nullopt to false changes nothing on the page and sends no signal.
void HomeModel::setHasFavourites(std::optional<bool> value)
{
    const std::vector<Station> before = stations();
    m_hasFavourites = value;
    if (stations() != before)
        Q_EMIT stationsChanged();
}

// The new settings are stored first because the check below reads them. A refresh starts only for
// a row that is now shown and was not attempted before; hiding a row, or showing an attempted one
// again, costs no request.
void HomeModel::followSettings(HomeSettings settings)
{
    setSettings(std::move(settings));
    if (!m_restored)
        return; // the page's first refresh loads every shown row
    const bool rowWanted = std::ranges::any_of(
        allHomeRows, [this](HomeRow row) { return m_settings.isShown(row) && !m_attempted.contains(row); });
    if (rowWanted)
        m_tasks.start(refresh(m_tasks.token()));
}

void HomeModel::setSettings(HomeSettings settings)
{
    if (assignChanged(m_settings, std::move(settings)))
        derivedChanged();
}

// Does not call derivedChanged: hasMore is false for this row whatever its length, and its
// visibility depends on markRow, which the caller has to run after this.
void HomeModel::setMixes(std::vector<HomeMixCard> cards)
{
    m_mixes.setValues(std::move(cards));
}

void HomeModel::setGenreAndDecadeMixes(std::vector<HomeMix> mixes)
{
    // The cut copy is taken first because the next line moves the vector away. The other setters
    // with a cut list keep the same order.
    m_shownGenreAndDecadeMixes.setValues(homeFirst(mixes, shownLimit));
    m_genreAndDecadeMixes.setValues(std::move(mixes));
    derivedChanged();
}

void HomeModel::setRecentPlaylists(std::vector<Playlist> playlists)
{
    m_shownRecentPlaylists.setValues(homeFirst(playlists, shownLimit));
    m_recentPlaylists = std::move(playlists);
    derivedChanged();
}

void HomeModel::setRecentlyPlayed(std::vector<HistoryEntry> entries)
{
    m_shownRecentlyPlayed.setValues(homeFirst(entries, shownLimit));
    m_recentlyPlayed.setValues(std::move(entries));
    derivedChanged();
}

void HomeModel::setOnThisDay(std::vector<OnThisDayAlbum> albums)
{
    m_shownOnThisDay.setValues(homeFirst(albums, shownLimit));
    m_onThisDay.setValues(std::move(albums));
    derivedChanged();
}

void HomeModel::setRecentlyAdded(std::vector<Album> albums)
{
    m_shownRecentlyAdded.setValues(homeFirst(albums, shownLimit));
    m_recentlyAdded = std::move(albums);
    derivedChanged();
}

// Each value is compared with the one last signalled, so this can be called after any change, even
// several times in a row, without waking the views for nothing.
void HomeModel::derivedChanged()
{
    if (assignChanged(m_shownVisibleRows, visibleRowNames()))
        Q_EMIT visibleRowsChanged();
    // Both lists share one signal. The placed names are stored before the condition and the
    // waiting names are assigned first in it; with the operands swapped, a placed change would
    // skip that assignment and leave the waiting names stale.
    const bool placedChanged = assignChanged(m_shownPlacedRows, placedRowNames());
    if (assignChanged(m_shownWaitingRows, waitingRowNames()) || placedChanged)
        Q_EMIT placedRowsChanged();
    if (assignChanged(m_shownMoreRows, moreRowNames()))
        Q_EMIT moreRowsChanged();
    if (assignChanged(m_shownFailure, showsFailure()))
        Q_EMIT showsFailureChanged();
}

void HomeModel::markRow(HomeRow row, bool hasContent)
{
    // insert reports whether the row was new and erase how many it removed, so marking a row again
    // with the same answer sends no signal.
    const bool changed = hasContent ? m_rowsWithContent.insert(row).second : m_rowsWithContent.erase(row) > 0;
    if (changed) {
        Q_EMIT rowsChanged();
        derivedChanged();
    }
}

void HomeModel::callFeatured()
{
    if (m_onFeatured)
        m_onFeatured(featuredArtwork());
}

// --- snapshot and history rows ---------------------------------------------------------------------------

void HomeModel::restoreSnapshot(const std::optional<HomeSnapshot> &snapshot, int64_t day, int64_t turn)
{
    if (!snapshot)
        return;
    // The stored inputs are set before rebuildHistoryRows runs at the end, since it merges
    // playlists, server tracks and album counts with the history.
    m_lastSaved = snapshot;
    m_genreRowPartial = false;
    m_playlists = snapshot->playlists;
    m_serverPlayed = snapshot->serverPlayed;
    m_albumCounts = snapshot->albumCounts;
    setServerName(snapshot->serverName);
    setHasFavourites(snapshot->hasFavourites);
    setRecentlyAdded(snapshot->recentlyAdded);
    markRow(HomeRow::recentlyAdded, !snapshot->recentlyAdded.empty());
    m_rankedGenreRow = snapshot->genreAndDecadeMixes;
    setGenreAndDecadeMixes(snapshot->genreAndDecadeMixes);
    markRow(HomeRow::genreAndDecadeMixes, !snapshot->genreAndDecadeMixes.empty());
    m_shelfDay = snapshot->day;
    // On this day is valid for its own day only. With a snapshot of day 10 opened on day 11, the
    // old genre and decade mixes still show, but the On this day list is not filled and neither
    // row counts as attempted.
    if (snapshot->day && *snapshot->day == day) {
        setOnThisDay(snapshot->onThisDay);
        markRow(HomeRow::onThisDay, !snapshot->onThisDay.empty());
        m_attempted.insert(HomeRow::genreAndDecadeMixes);
        m_attempted.insert(HomeRow::onThisDay);
    }
    setMixes(snapshot->mixes);
    m_mixesTurn = snapshot->mixTurn;
    markRow(HomeRow::mixesForYou, !snapshot->mixes.empty());
    // Mixes of an earlier turn are shown but not frozen and not marked as attempted. Only a set
    // that is non-empty and of the current turn counts as done.
    if (snapshot->mixTurn && *snapshot->mixTurn == turn && !snapshot->mixes.empty()) {
        m_mixesFrozen = true;
        m_attempted.insert(HomeRow::mixesForYou);
    }
    rebuildHistoryRows();
    // Any restored row is enough to make the page ready without an answer from the server; an
    // empty snapshot leaves the state as it was.
    if (!m_rowsWithContent.empty() && m_state != LoadState::ready)
        setState(LoadState::ready);
    if (!mixes().empty())
        callFeatured();
}

void HomeModel::rebuildHistoryRows()
{
    static const ListeningHistory noHistory;
    const ListeningHistory &history = m_history ? m_history->history() : noHistory;
    if (m_playlists) {
        setRecentPlaylists(ostrel::recentPlaylists(*m_playlists, history));
        markRow(HomeRow::recentPlaylists, !m_recentPlaylists.empty());
    }
    // The ostrel:: prefix is needed because the member recentlyPlayed() hides the free function of
    // that name.
    setRecentlyPlayed(ostrel::recentlyPlayed(history, m_serverPlayed.value_or(std::vector<Track>{}), m_albumCounts,
                                             m_playlists.value_or(std::vector<Playlist>{}), recentlyPlayedLimit));
    markRow(HomeRow::recentlyPlayed, !recentlyPlayed().empty());
}

// Followers are counted, so several HomeLoads can share the model: a second one raises the count
// to 2 and adds no second connection. The rebuild at the end picks up history changes made while
// nobody followed.
void HomeModel::beginFollowingHistory()
{
    if (m_historyFollowers++ > 0)
        return;
    if (m_history)
        m_historyFollow =
            connect(m_history.get(), &ListeningHistoryStore::historyChanged, this, &HomeModel::rebuildHistoryRows);
    rebuildHistoryRows();
}

void HomeModel::endFollowingHistory()
{
    // With two followers the first call goes from 2 to 1 and keeps the connection, and the second
    // reaches 0 and drops it. A call at 0 returns before the decrement, so the count cannot go
    // negative.
    if (m_historyFollowers == 0 || --m_historyFollowers > 0)
        return;
    QObject::disconnect(m_historyFollow);
}

// --- starts and routes -----------------------------------------------------------------------------------

QCoro::Task<void> HomeModel::start(RadioSource source, PlayContext context, CancelToken token)
{
    OwnerGuard guard(this, token);
    setNotice(std::nullopt);
    // Numbers this start so that only the latest one reports. If tap 1 is still waiting when tap 2
    // comes, the counter is 2 when tap 1 resumes, and it leaves without overwriting the notice of
    // tap 2.
    const int64_t tap = ++m_tapGeneration;
    const QPointer<Player> player = m_context.player;
    if (!player)
        co_return;
    co_await player->startRadio(std::move(source), std::move(context), true);
    // Has to come straight after the await, before any member is touched, because the model may
    // have gone in the meantime.
    guard.check();
    if (tap != m_tapGeneration)
        co_return;
    // The player may also have gone during the await, so the QPointer is tested again; without a
    // player the notice stays clear.
    setNotice(player ? player->notice() : std::nullopt);
}

void HomeModel::startIn(RadioSource source, PlayContext context)
{
    m_tasks.start(start(std::move(source), std::move(context), m_tasks.token()));
}

void HomeModel::startMix(int index)
{
    if (index < 0 || std::size_t(index) >= mixes().size())
        return;
    const HomeMix mix = mixes()[std::size_t(index)].mix;
    startIn(mix.source, PlayContext::mix(mix));
}

void HomeModel::startGenreMix(int index)
{
    if (index < 0 || std::size_t(index) >= genreAndDecadeMixes().size())
        return;
    const HomeMix mix = genreAndDecadeMixes()[std::size_t(index)];
    startIn(mix.source, PlayContext::mix(mix));
}

void HomeModel::startStation(const QString &name)
{
    // A name that matches no station starts nothing.
    const std::optional<Station> station = fromRawValue<Station>(name.toStdString());
    if (!station)
        return;
    startIn(RadioSource::station(*station), PlayContext::station(*station));
}

// Playback started from the history keeps the title, subject and artwork stored in the entry, so
// it needs no lookup on the server.
PlayContext HomeModel::entryContext(const HistoryEntry &entry)
{
    return PlayContext{entry.title.value_or(std::string()), entry.subject, entry.subtitle, entry.artwork,
                       entry.tileTitle};
}

// Builds the album, playlist or artist from what the entry holds; fields it lacks keep their
// defaults. These three kinds must carry an item id, as it is dereferenced unchecked. The other
// kinds have no page and give nullopt, which tells openHistoryEntry to play them instead.
std::optional<LibraryRoute> HomeModel::entryRoute(const HistoryEntry &entry)
{
    const std::string title = entry.title.value_or(std::string());
    switch (entry.subject.kind()) {
    case HistorySubject::Kind::album: {
        Album album;
        album.id = *entry.subject.itemID();
        album.title = title;
        album.artist = entry.subtitle;
        album.setArtwork(entry.artwork);
        return LibraryRoute::album(std::move(album));
    }
    case HistorySubject::Kind::playlist: {
        Playlist playlist;
        playlist.id = *entry.subject.itemID();
        playlist.name = title;
        playlist.artwork = entry.artwork;
        return LibraryRoute::playlist(std::move(playlist));
    }
    case HistorySubject::Kind::artist: {
        Artist artist;
        artist.id = *entry.subject.itemID();
        artist.name = title;
        artist.photo = entry.artwork;
        return LibraryRoute::artist(std::move(artist));
    }
    case HistorySubject::Kind::radio:
    case HistorySubject::Kind::station:
    case HistorySubject::Kind::mix:
        break;
    }
    return std::nullopt;
}

// Goes through entryRoute so that an entry has a reference exactly when it has a page to open.
std::optional<CollectionRef> HomeModel::historyEntryRef(const HistoryEntry &entry)
{
    const std::optional<LibraryRoute> route = entryRoute(entry);
    if (!route)
        return std::nullopt;
    if (const Album *album = route->albumValue())
        return CollectionRef::album(*album);
    if (const Playlist *playlist = route->playlistValue())
        return CollectionRef::playlist(*playlist);
    if (const Artist *artist = route->artistValue())
        return CollectionRef::artist(*artist);
    return std::nullopt;
}

void HomeModel::openHistoryEntry(int index, LibraryNavigator *navigator)
{
    if (index < 0 || std::size_t(index) >= recentlyPlayed().size())
        return;
    // Taken as a copy, because mixSource below points into it and the list may be reset when the
    // history changes.
    const HistoryEntry entry = recentlyPlayed()[std::size_t(index)];
    if (std::optional<LibraryRoute> route = entryRoute(entry)) {
        if (navigator)
            navigator->open(std::move(*route));
        // Outside the navigator check on purpose: an entry with a page never falls through to
        // playback, even when there is no navigator to open it.
        return;
    }
    const RadioSource *mixSource = nullptr;
    if (const auto *mix = std::get_if<HistorySubject::Mix>(&entry.subject.value))
        mixSource = &mix->_0;
    if (const auto *radio = std::get_if<HistorySubject::Radio>(&entry.subject.value))
        startIn(RadioSource::seed(radio->_0), entryContext(entry));
    else if (const auto *station = std::get_if<HistorySubject::StationCase>(&entry.subject.value))
        startIn(RadioSource::station(station->_0), entryContext(entry));
    else if (mixSource)
        startIn(*mixSource, entryContext(entry));
}

// The index may come from the cut list or the full one, as the cut list is the start of the full
// one and both give the same album. The same holds for the other rows with a cut list.
void HomeModel::openOnThisDay(int index, LibraryNavigator *navigator)
{
    if (!navigator || index < 0 || std::size_t(index) >= onThisDay().size())
        return;
    navigator->open(LibraryRoute::album(onThisDay()[std::size_t(index)].album));
}

void HomeModel::openRecentlyAdded(int index, LibraryNavigator *navigator)
{
    if (!navigator || index < 0 || std::size_t(index) >= m_recentlyAdded.size())
        return;
    navigator->open(LibraryRoute::album(m_recentlyAdded[std::size_t(index)]));
}

void HomeModel::openRecentPlaylist(int index, LibraryNavigator *navigator)
{
    if (!navigator || index < 0 || std::size_t(index) >= m_recentPlaylists.size())
        return;
    navigator->open(LibraryRoute::playlist(m_recentPlaylists[std::size_t(index)]));
}

// The kinds name list pages, and an unknown kind opens nothing.
void HomeModel::openList(const QString &kind, LibraryNavigator *navigator)
{
    if (!navigator)
        return;
    if (kind == QLatin1String("mixes"))
        navigator->open(LibraryRoute::mixes());
    else if (kind == QLatin1String("recentlyPlayed"))
        navigator->open(LibraryRoute::recentlyPlayed());
    else if (kind == QLatin1String("onThisDay"))
        navigator->open(LibraryRoute::onThisDay());
    else if (kind == QLatin1String("homeAlbums"))
        navigator->open(LibraryRoute::homeAlbums());
    else if (kind == QLatin1String("homePlaylists"))
        navigator->open(LibraryRoute::homePlaylists());
}

void HomeModel::reloadNow()
{
    m_tasks.start(reload(m_tasks.token()));
}

// --- for QML ---------------------------------------------------------------------------------------------

QStringList HomeModel::visibleRowNames() const
{
    QStringList names;
    for (HomeRow row : visibleRows())
        names.append(QString::fromUtf8(rawValue(row).data()));
    return names;
}

QStringList HomeModel::placedRowNames() const
{
    QStringList names;
    for (HomeRow row : placedRows())
        names.append(QString::fromUtf8(rawValue(row).data()));
    return names;
}

QStringList HomeModel::waitingRowNames() const
{
    QStringList names;
    for (HomeRow row : m_settings.visibleRows(waitingRows()))
        names.append(QString::fromUtf8(rawValue(row).data()));
    return names;
}

// These names follow the fixed order of allHomeRows, while the other name lists take the order
// that m_settings.visibleRows returns.
QStringList HomeModel::moreRowNames() const
{
    QStringList names;
    for (HomeRow row : allHomeRows)
        if (hasMore(row))
            names.append(QString::fromUtf8(rawValue(row).data()));
    return names;
}

QVariantList HomeModel::stationItems() const
{
    QVariantList items;
    for (Station station : stations())
        items.append(QVariantMap{{QStringLiteral("station"), QString::fromUtf8(rawValue(station).data())},
                                 {QStringLiteral("symbol"), QString::fromUtf8(stationSymbol(station).data())},
                                 {QStringLiteral("title"), QString::fromUtf8(stationTitle(station).data())}});
    return items;
}

// Works from the placed rows, so waiting rows are arranged too and a pair already forms while one
// of its members is loading. A width of 0 gives the narrow order.
QStringList HomeModel::arrangedRows(double contentWidth) const
{
    QStringList names;
    for (HomeRow row : homeArrangedRows(placedRows(), isWideHome(contentWidth)))
        names.append(QString::fromUtf8(rawValue(row).data()));
    return names;
}

double HomeModel::pairedMixWidth(double contentWidth, double scale) const
{
    return homePairedMixWidth(contentWidth, scale);
}

int HomeModel::mixesColumns(double width, double scale, bool virtualFold) const
{
    return homeMixesColumns(width, scale, virtualFold);
}

int HomeModel::cardColumns(bool hasFold) const
{
    return homeCardColumns(hasFold);
}

// An index past the end gives an empty string, the same answer as for an item without a reference,
// so a view that asks during a list change gets no error.
QString HomeModel::recentlyAddedReference(int index) const
{
    if (index < 0 || std::size_t(index) >= m_recentlyAdded.size())
        return {};
    return homeReference(CollectionRef::album(m_recentlyAdded[std::size_t(index)]));
}

QString HomeModel::recentPlaylistReference(int index) const
{
    if (index < 0 || std::size_t(index) >= m_recentPlaylists.size())
        return {};
    return homeReference(CollectionRef::playlist(m_recentPlaylists[std::size_t(index)]));
}

QString HomeModel::countText(const QVariant &count, const QString &noun) const
{
    bool isNumber = false;
    const qint64 value = count.toLongLong(&isNumber);
    // A null value can still convert to 0 with isNumber true, so it is ruled out separately;
    // otherwise an unknown count would be shown as zero.
    if (!count.isValid() || count.isNull() || !isNumber)
        return {};
    return QString::fromStdString(ostrel::countText(value, noun.toStdString()));
}

} // namespace ostrel
