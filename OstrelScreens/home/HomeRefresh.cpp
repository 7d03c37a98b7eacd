// HomeModel's refresh: which rows are due, the parallel fetches of one load, how each answer lands,
// the rebuilt mix rows and the saved snapshot (see HomeModel.h).
#include "OstrelCore/home/HomeCalendar.h"
#include "OstrelCore/home/RecentLists.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/async/TaskGroup.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelScreens/home/HomeModel.h"
#include "OstrelScreens/library/context/LibraryLists.h"
#include "OstrelStore/history/ListeningHistoryStore.h"

#include <algorithm>
#include <unordered_set>

namespace ostrel {

// Everything before the co_await runs in one stretch: settings first, then the day and turn
// resets, then the snapshot, and only then the choice of due rows, which reads what the earlier
// steps left in m_attempted.
QCoro::Task<void> HomeModel::refresh(CancelToken token)
{
    setSettings(m_defaults ? HomeSettings::load(*m_defaults) : HomeSettings{});
    const Date date = now();
    const int64_t day = dayOf(date);
    const int64_t turn = mixTurnForDay(day);
    // An empty m_loadedDay counts as a new day, so the first refresh takes this branch too. The
    // mixes keep their attempted mark here because they follow the turn, which the next block
    // checks by itself.
    if (!m_loadedDay || *m_loadedDay != day) {
        const bool mixesAttempted = m_attempted.contains(HomeRow::mixesForYou);
        m_attempted.clear();
        if (mixesAttempted)
            m_attempted.insert(HomeRow::mixesForYou);
        // These albums matched the previous date, so they go at once instead of staying until the
        // new answer lands.
        setOnThisDay({});
        markRow(HomeRow::onThisDay, false);
        m_played.reset();
        m_genres.reset();
        m_years.reset();
        m_playedFresh = false;
        m_genresFresh = false;
        m_loadedDay = day;
    }
    // With three days to a turn, days 9, 10 and 11 share turn 3 and leave the mixes alone; day 12
    // gives turn 4, so the row becomes due and may be rebuilt.
    if (!m_loadedTurn || *m_loadedTurn != turn) {
        m_attempted.erase(HomeRow::mixesForYou);
        m_mixesFrozen = false;
        m_loadedTurn = turn;
    }
    // This comes after both resets, which would otherwise wipe what the snapshot brings back.
    if (!m_restored) {
        m_restored = true;
        restoreSnapshot(m_snapshots ? m_snapshots->snapshot() : std::nullopt, day, turn);
    }
    std::set<HomeRow> rows;
    for (HomeRow row : allHomeRows) {
        const bool everyTime = row == HomeRow::recentPlaylists || row == HomeRow::recentlyPlayed;
        if (m_settings.isShown(row) && (everyTime || !m_attempted.contains(row)))
            rows.insert(row);
    }
    co_await loadRows(std::move(rows), std::move(token));
}

QCoro::Task<void> HomeModel::reload(CancelToken token)
{
    const int64_t turn = mixTurnForDay(dayOf(now()));
    // Leaving m_mixesFrozen set makes rebuildMixRows keep the present cards, while the row still
    // goes into the load below, so their lines and palettes are asked again. An empty mix row does
    // not qualify and is built anew.
    if (m_mixesFrozen && !mixes().empty() && m_mixesTurn == turn) {
        m_attempted = {HomeRow::mixesForYou};
    } else {
        m_attempted.clear();
        m_mixesFrozen = false;
    }
    m_playedFresh = false;
    m_genresFresh = false;
    setState(LoadState::loading);
    std::set<HomeRow> rows;
    for (HomeRow row : allHomeRows)
        if (m_settings.isShown(row))
            rows.insert(row);
    co_await loadRows(std::move(rows), std::move(token));
}

QCoro::Task<void> HomeModel::loadRows(std::set<HomeRow> rows, CancelToken token)
{
    OwnerGuard guard(this, token);
    // Each call takes a higher number, and the latest one owns the model. If load 2 starts while
    // load 1 is waiting, load 1 finds 2 in m_generation and applies nothing more.
    const int64_t generation = ++m_generation;
    // The local copy keeps the error callback alive for the calls below, even if handling an error
    // ends the session and this model with it.
    const LibraryContext context = m_context;
    // Nobody waits on these loads the way they wait on a page they open: they yield to its requests.
    const std::shared_ptr<MusicServer> server = inBackground(context.server);
    ArtworkDiskCache *const artworkCache = m_artworkCache;
    // The date is read once, so a load that runs past midnight still judges all its answers by the
    // day and turn it began with.
    const Date date = now();
    const int64_t day = dayOf(date);
    const int64_t turn = mixTurnForDay(day);

    // Being a set, this holds a need shared by several rows once, so it is fetched once.
    std::set<HomeNeed> needs{HomeNeed::serverName};
    for (HomeRow row : rows)
        needs.merge(needsFor(row));
    // The server's name and the favourites flag fill no row, so their success alone must not make
    // the page ready.
    std::set<HomeNeed> contentNeeds = needs;
    contentNeeds.erase(HomeNeed::serverName);
    contentNeeds.erase(HomeNeed::favourites);

    const bool failedAndEmpty =
        (m_state == LoadState::unreachable || m_state == LoadState::failed) && m_rowsWithContent.empty();
    if (!contentNeeds.empty() && failedAndEmpty)
        setState(LoadState::loading);
    // Both inputs must arrive again within this load. Otherwise the first to land would be paired
    // with the other's older value, and the mixes would be built and frozen from that pair.
    if (rows.contains(HomeRow::mixesForYou) || rows.contains(HomeRow::genreAndDecadeMixes)) {
        m_playedFresh = false;
        m_genresFresh = false;
    }

    TaskGroup<HomeLanded> group(token);
    for (HomeNeed need : needs)
        group.add(homeFetch(need, server, group.token()));
    // Cards still without an answer, for instance after a failed request, get another try here.
    // When the mixes are being loaded, the block inside the loop asks for the lines instead, so
    // none is asked twice.
    if (!rows.contains(HomeRow::mixesForYou))
        for (const HomeMixCard &card : mixes())
            if (!card.artistLineAnswered)
                group.add(homeFetchArtistLine(card.mix, server, group.token()));

    std::optional<ServerError> firstError;
    std::set<HomeNeed> succeeded;
    bool countsStarted = false;
    bool linesStarted = false;
    while (true) {
        std::optional<HomeLanded> next = co_await group.next(token);
        guard.check();
        if (!next)
            break;
        // Skipping instead of leaving the loop drains the remaining results without applying them.
        if (m_generation != generation)
            continue; // a newer load owns the model
        HomeLanded result = std::move(*next);
        // These are read before apply takes the result by move; the checks after it still need
        // them.
        const bool failed = result.failed();
        const std::optional<HomeNeed> need = result.need();
        const HomeLanded::Case kind = result.kind;
        if (failed) {
            const ServerError error = *result.error;
            // The first error is kept unless an unauthorized one comes, which then stays.
            // Unreachable, unauthorized, unreachable ends as unauthorized.
            const bool unauthorized = error == ServerError::Kind::unauthorized ||
                                      (firstError && *firstError == ServerError::Kind::unauthorized);
            firstError = unauthorized ? ServerError::unauthorized() : firstError.value_or(error);
            reportServerError(context.onServerError, error);
            // Signing out may have ended the session (and this model) meanwhile.
            guard.check();
        } else if (need) {
            succeeded.insert(*need);
        }
        apply(std::move(result), turn, date);

        // The album ids come from the tracks that apply has just stored, so the counts cannot be
        // asked for earlier. The list is cut to homeCountsLimit, and the flag lets this happen
        // once per load.
        if (rows.contains(HomeRow::recentlyPlayed) && !countsStarted && kind == HomeLanded::Case::serverPlayed &&
            m_serverPlayed) {
            std::vector<ItemID> ids = albumsNeedingCounts(*m_serverPlayed);
            if (ids.size() > homeCountsLimit)
                ids.resize(homeCountsLimit);
            if (!ids.empty())
                group.add(homeFetchCounts(std::move(ids), server, group.token()));
            countsStarted = true;
        }
        // By now apply has run rebuildMixRows with both inputs, so mixes() holds the cards to ask
        // about, whether newly built or kept. The requests join the running group, and the same
        // loop receives their answers.
        if (rows.contains(HomeRow::mixesForYou) && !linesStarted && m_playedFresh && m_genresFresh) {
            for (const HomeMixCard &card : mixes()) {
                group.add(homeFetchArtistLine(card.mix, server, group.token()));
                if (!card.mix.artwork)
                    continue;
                if (std::optional<QUrl> request =
                        server->artworkRequest(card.mix.artwork->item, card.mix.artwork->tag, homePaletteWidth))
                    group.add(homeFetchPalette(card.mix, *request, artworkCache, group.token()));
            }
            linesStarted = true;
        }
        // The page turns ready at the first content answer that finds a row with content, without
        // waiting for slower requests.
        if (m_state != LoadState::ready && !failed && !m_rowsWithContent.empty() && need &&
            contentNeeds.contains(*need))
            setState(LoadState::ready);
    }

    if (m_generation != generation)
        co_return;
    m_firstLoadEnded = true;
    // std::includes needs sorted ranges, which std::set provides. A row with even one failed need
    // is not marked here, so a later refresh can ask for it again.
    for (HomeRow row : rows) {
        const std::set<HomeNeed> rowNeeds = needsFor(row);
        if (std::includes(succeeded.begin(), succeeded.end(), rowNeeds.begin(), rowNeeds.end()))
            m_attempted.insert(row);
    }
    // This must precede saveSnapshot, which stores m_shelfDay with the two rows it dates.
    if (m_attempted.contains(HomeRow::genreAndDecadeMixes) && m_attempted.contains(HomeRow::onThisDay))
        m_shelfDay = day;
    if (m_snapshotDirty)
        saveSnapshot();
    const bool someContentArrived =
        std::any_of(contentNeeds.begin(), contentNeeds.end(), [&](HomeNeed need) { return succeeded.contains(need); });
    // One content need that succeeds outweighs any number that failed: the page is ready and shows
    // what it has.
    if (contentNeeds.empty() || someContentArrived)
        setState(LoadState::ready);
    else if (firstError)
        setState(loadState(*firstError));
    derivedChanged(); // the rows that held their place while loading
}

// Stores a successful answer, then rebuilds the derived rows. A failed result changes no input but
// still reaches the rebuild at the end.
void HomeModel::apply(HomeLanded result, int64_t turn, Date date)
{
    using Case = HomeLanded::Case;
    if (!result.failed()) {
        m_snapshotDirty = true;
        switch (result.kind) {
        case Case::played:
            m_played = std::move(result.tracks);
            m_playedFresh = true;
            break;
        case Case::genres:
            m_genres = std::move(result.genres);
            m_genresFresh = true;
            break;
        case Case::playlists:
            m_playlists = std::move(result.playlists);
            break;
        case Case::serverPlayed:
            m_serverPlayed = std::move(result.tracks);
            break;
        case Case::favourites:
            setHasFavourites(result.hasFavourites);
            break;
        case Case::serverName:
            setServerName(std::move(result.text));
            break;
        case Case::counts:
            for (auto &[album, count] : result.counts)
                m_albumCounts.insert_or_assign(album, count);
            break;
        // One answer serves two rows: the album years feed the decade mixes, and the albums
        // released on this date fill On this day.
        case Case::dated: {
            std::vector<int64_t> years;
            std::vector<OnThisDayAlbum> today;
            for (const Album &album : result.albums) {
                if (album.year)
                    years.push_back(*album.year);
                if (!album.releaseDate || !isOnThisDay(*album.releaseDate, date, *m_calendar))
                    continue;
                if (const std::optional<int64_t> year = releaseYear(*album.releaseDate))
                    today.push_back(OnThisDayAlbum{album, *year});
            }
            // Newest release year first: 1997, 2011, 1984 becomes 2011, 1997, 1984. Albums of the
            // same year keep the order they arrived in.
            std::stable_sort(today.begin(), today.end(),
                             [](const OnThisDayAlbum &a, const OnThisDayAlbum &b) { return a.year > b.year; });
            m_years = std::move(years);
            setOnThisDay(std::move(today));
            markRow(HomeRow::onThisDay, !onThisDay().empty());
            break;
        }
        case Case::newest:
            setRecentlyAdded(std::move(result.albums));
            markRow(HomeRow::recentlyAdded, !m_recentlyAdded.empty());
            break;
        case Case::mixLine:
            // On an error the card stays unanswered and can be asked again; an answer without text
            // still counts as answered. Cards are matched by id, so a line for a mix no longer
            // shown changes nothing.
            if (!result.error) {
                std::vector<HomeMixCard> cards = mixes();
                for (HomeMixCard &card : cards) {
                    if (card.id() != result.mixID)
                        continue;
                    card.artists = result.text;
                    card.artistLineAnswered = true;
                }
                setMixes(std::move(cards));
            }
            break;
        case Case::palette: {
            std::vector<HomeMixCard> cards = mixes();
            for (HomeMixCard &card : cards)
                if (card.id() == result.mixID)
                    card.palette = result.palette;
            setMixes(std::move(cards));
            break;
        }
        }
    }
    rebuildMixRows(turn);
}

void HomeModel::rebuildMixRows(int64_t turn)
{
    // Once frozen, the mixes ignore later answers until a new turn or a reload lifts the freeze.
    if (m_playedFresh && m_genresFresh && !m_mixesFrozen && m_settings.isShown(HomeRow::mixesForYou) && m_played &&
        m_genres) {
        const std::vector<HomeMix> fresh = HomeMix::mixesForYou(*m_played, *m_genres, turn);
        // This form of std::equal compares lengths as well as ids. When the same mixes come out
        // again, the existing cards stay and keep their artist lines and palettes.
        const bool sameMixes =
            std::equal(fresh.begin(), fresh.end(), mixes().begin(), mixes().end(),
                       [](const HomeMix &mix, const HomeMixCard &card) { return mix.id() == card.id(); });
        if (!sameMixes) {
            const std::optional<Artwork> featured = featuredArtwork();
            std::vector<HomeMixCard> cards;
            cards.reserve(fresh.size());
            for (const HomeMix &mix : fresh)
                cards.push_back(HomeMixCard{mix, std::nullopt, std::nullopt, false});
            setMixes(std::move(cards));
            if (featuredArtwork() != featured)
                callFeatured();
        }
        m_mixesFrozen = true;
        m_mixesTurn = turn;
        markRow(HomeRow::mixesForYou, !mixes().empty());
    }

    // A partial row may be shown while inputs are missing: genres without years give a row marked
    // partial, which is replaced when the years land. A complete row is never replaced by a
    // partial one. Played tracks alone are not enough to build it.
    const bool complete = m_playedFresh && m_genresFresh && m_years.has_value();
    const bool noInputs = !m_genres && !m_years;
    const bool completeRowExists = !genreAndDecadeMixes().empty() && !m_genreRowPartial;
    if (complete || (!noInputs && !completeRowExists)) {
        m_rankedGenreRow = HomeMix::genreAndDecadeMixes(m_genres.value_or(std::vector<Genre>{}),
                                                        m_played.value_or(std::vector<Track>{}),
                                                        m_years.value_or(std::vector<int64_t>{}));
        setGenreAndDecadeMixes(homeKeptOrder(genreAndDecadeMixes(), m_rankedGenreRow));
        m_genreRowPartial = !complete;
        markRow(HomeRow::genreAndDecadeMixes, !genreAndDecadeMixes().empty());
    }
    rebuildHistoryRows();
}

void HomeModel::saveSnapshot()
{
    // m_albumCounts gathers counts across loads; only those for albums in the current server list
    // are stored, so the snapshot does not grow with old ones.
    std::unordered_set<ItemID> playedAlbums;
    if (m_serverPlayed)
        for (const Track &track : *m_serverPlayed)
            if (track.albumID())
                playedAlbums.insert(*track.albumID());
    AlbumCounts counts;
    for (const auto &[album, count] : m_albumCounts)
        if (playedAlbums.contains(album))
            counts.emplace(album, count);
    HomeSnapshot snapshot{m_mixesTurn,
                          mixes(),
                          m_shelfDay,
                          m_rankedGenreRow,
                          onThisDay(),
                          m_recentlyAdded,
                          m_playlists.value_or(std::vector<Playlist>{}),
                          m_serverPlayed.value_or(std::vector<Track>{}),
                          std::move(counts),
                          m_serverName,
                          m_hasFavourites};
    m_snapshotDirty = false;
    // Answers that changed nothing end here without a write. An empty m_lastSaved equals no
    // snapshot, so the first save goes through.
    if (m_lastSaved == snapshot)
        return;
    m_lastSaved = snapshot;
    if (m_snapshots)
        m_snapshots->save(snapshot);
}

} // namespace ostrel
