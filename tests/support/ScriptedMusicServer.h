#pragma once
// Scripted servers for tests of the code above the server (radio, player, stores): one fake per
// slice of MusicServer (ScriptedLibraryReads, ScriptedLibraryWrites, ScriptedAudioDelivery,
// ScriptedPlayReports, ScriptedMixesAndLyrics, ScriptedServerIdentity), each answering from a
// script keyed by the call, with answers that can be held and released in any order. A test takes
// the slice its code needs; slices put together share one script, and ScriptedMusicServer is all six.
//
//     auto server = std::make_shared<test::ScriptedMusicServer>();   // or test::ScriptedMixesAndLyrics
//     server->answer("poolTracks library random 100", pool);          // a value...
//     server->fail("instantMix track:t1 50", ServerError::notFound()); // ...or a ServerError
//     server->hold("instantMix track:t2 50");                         // callers wait...
//     ... start the code under test ...
//     server->release("instantMix track:t2 50");                      // ...until released
//     EXPECT_EQ(server->calls(), (std::vector<std::string>{...}));
//
// Keys: the operation's name, then its arguments as text, separated by one blank:
//   instantMix <seed> <limit>             seed "track:<raw id>", "album:...", "artist:...", "playlist:...", "genre:..."
//   poolTracks <pool> <order> <limit>     pool "library", "favourites", "decade:<start>", "artist:<raw id>";
//                                         order "random" or "mostPlayed"
//   scopeTracks <scope> <order> <limit>   scope "all", "genre:<id>,<id>", "artist:<raw id>"; order "shuffled" or "sorted"
//   movePlaylistEntry <raw id> <entry id> <index>, removeFromPlaylist <raw id> <entry id>,<entry id>...
//   albums <sort> [<filter>]               sort "name", "artist", "year", "dateAdded"; filter "compilations",
//                                          "soundtracks" or "genre:<id>,<id>"
//   albumArtistsInGenre <id>,<id>         folderContents <raw id> (or "root")
//   albumTracks <raw id>, albumDetail <raw id>, artistDetail <raw id>, lyrics <raw id>, lastPlayedDate <raw id>,
//   favouriteItems, hasFavourites, playlists, albumArtists, libraryCounts, genres, ... (no arguments), and
//   for the rest the name alone.
// A call without a scripted answer fails the test and throws ServerError::other. An answer may be
// scripted after the call started, as long as that call is held until then. Cancelling a held
// call's token ends it with CancellationError.
// Thread: the test's thread (the one running the event loop).
#include "OstrelCore/library/ArtistAlbumBlock.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelServer/MusicServer.h"

#include <QString>

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ostrel::test {

// The script the slice fakes share: answers, failures, held keys and the calls so far.
class Script {
public:
    virtual ~Script() = default;

    template <typename T>
    void answer(const std::string &key, T value)
    {
        m_state->answers[key] = std::move(value);
    }
    // For an operation with no result (markPlayed, reports, edits).
    void succeed(const std::string &key) { answer(key, Done{}); }
    // Fails the key's calls with error, whatever their result type.
    void fail(const std::string &key, ServerError error) { m_state->failures.insert_or_assign(key, error); }
    // Drops the key's scripted failure: its answer counts again (the server is back).
    void stopFailing(const std::string &key) { m_state->failures.erase(key); }

    void hold(const std::string &key) { m_state->held.insert(key); }
    // Lets the callers waiting on key go on, in the order they called; later calls are not held.
    void release(const std::string &key)
    {
        m_state->held.erase(key);
        auto waiting = std::move(m_state->waiting[key]);
        m_state->waiting.erase(key);
        for (auto &sender : waiting)
            sender.send(true);
    }
    // Lets only the newest (or the oldest) caller waiting on key go on; the key stays held, so answers
    // can be given one at a time in any order, each with the script as it is then.
    void releaseNewest(const std::string &key) { releaseOne(key, false); }
    void releaseOldest(const std::string &key) { releaseOne(key, true); }
    // Calls waiting on key now.
    std::size_t waitingCount(const std::string &key) const
    {
        const auto found = m_state->waiting.find(key);
        return found == m_state->waiting.end() ? 0 : found->second.size();
    }

    // Every call so far, oldest first, as its key.
    const std::vector<std::string> &calls() const { return m_state->calls; }

    // One play report as sent: "start", "progress" or "stop", with what the server would read of it.
    struct Report {
        std::string kind;
        std::string item;
        std::string session;
        double position = 0;
        bool paused = false;
        bool operator==(const Report &) const = default;
    };
    // Every play report so far, oldest first (answered or not).
    const std::vector<Report> &reports() const { return m_state->reports; }
    std::size_t callCount(const std::string &key) const
    {
        return static_cast<std::size_t>(std::count(m_state->calls.begin(), m_state->calls.end(), key));
    }
    // Calls whose key begins with prefix ("instantMix ").
    std::size_t callCountWithPrefix(const std::string &prefix) const
    {
        return static_cast<std::size_t>(std::count_if(m_state->calls.begin(), m_state->calls.end(),
                                                      [&](const std::string &key) { return key.starts_with(prefix); }));
    }

    // --- Key texts ---
    static std::string text(const ItemID &id) { return id.rawValue; }
    static std::string text(const MixSeed &seed)
    {
        return std::string(MixSeed::caseNames[static_cast<std::size_t>(seed.kind())]) + ":" + seed.itemID().rawValue;
    }
    static std::string text(const TrackPool &pool)
    {
        switch (pool.kind()) {
        case TrackPool::Kind::library:
            return "library";
        case TrackPool::Kind::favourites:
            return "favourites";
        case TrackPool::Kind::decade:
            return "decade:" + std::to_string(std::get<TrackPool::DecadeCase>(pool.value)._0.start);
        case TrackPool::Kind::artist:
            break;
        }
        return "artist:" + std::get<TrackPool::Artist>(pool.value)._0.rawValue;
    }
    static std::string text(const std::vector<ItemID> &ids)
    {
        std::string out;
        for (std::size_t i = 0; i < ids.size(); ++i)
            out += (i ? "," : "") + ids[i].rawValue;
        return out;
    }
    static std::string text(const AlbumFilter &filter)
    {
        switch (filter.kind()) {
        case AlbumFilter::Kind::genre:
            return "genre:" + text(std::get<AlbumFilter::Genre>(filter.value)._0);
        case AlbumFilter::Kind::compilations:
            return "compilations";
        case AlbumFilter::Kind::soundtracks:
            break;
        }
        return "soundtracks";
    }
    static std::string text(PoolOrder order) { return order == PoolOrder::random ? "random" : "mostPlayed"; }
    static std::string text(const LibraryScope &scope)
    {
        switch (scope.kind()) {
        case LibraryScope::Kind::all:
            return "all";
        case LibraryScope::Kind::genre: {
            std::string out = "genre:";
            const auto &ids = std::get<LibraryScope::Genre>(scope.value)._0;
            for (std::size_t i = 0; i < ids.size(); ++i)
                out += (i ? "," : "") + ids[i].rawValue;
            return out;
        }
        case LibraryScope::Kind::artist:
            break;
        }
        return "artist:" + std::get<LibraryScope::Artist>(scope.value)._0.rawValue;
    }
    static std::string text(const LibraryPlayOrder &order)
    {
        return order.kind() == LibraryPlayOrder::Kind::shuffled ? "shuffled" : "sorted";
    }

protected:
    struct Done {};
    struct State {
        std::map<std::string, std::any> answers;
        std::map<std::string, ServerError> failures;
        std::set<std::string> held;
        std::map<std::string, std::vector<OneShot<bool>::Sender>> waiting;
        std::vector<std::string> calls;
        std::vector<Report> reports;
    };

    template <typename T>
    QCoro::Task<T> respond(std::string key, CancelToken token)
    {
        return respondOn<T>(m_state, std::move(key), std::move(token));
    }
    QCoro::Task<void> respondVoid(std::string key, CancelToken token)
    {
        return doneOn(m_state, std::move(key), std::move(token));
    }

    static QCoro::Task<void> doneOn(std::shared_ptr<State> state, std::string key, CancelToken token)
    {
        co_await respondOn<Done>(std::move(state), std::move(key), std::move(token));
    }

    template <typename T>
    static QCoro::Task<T> respondOn(std::shared_ptr<State> state, std::string key, CancelToken token)
    {
        state->calls.push_back(key);
        if (state->held.contains(key)) {
            OneShot<bool> released(false);
            state->waiting[key].push_back(released.sender());
            co_await released.wait(token);
        }
        checkCancelled(token);
        if (const auto failure = state->failures.find(key); failure != state->failures.end())
            throw failure->second;
        const auto found = state->answers.find(key);
        if (found == state->answers.end()) {
            ADD_FAILURE() << "ScriptedMusicServer: no answer for \"" << key << "\"";
            throw ServerError::other();
        }
        const auto *scripted = std::any_cast<T>(&found->second);
        if (!scripted) {
            ADD_FAILURE() << "ScriptedMusicServer: the answer for \"" << key << "\" has another type";
            throw ServerError::other();
        }
        co_return *scripted;
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();

private:
    void releaseOne(const std::string &key, bool oldest)
    {
        auto &waiting = m_state->waiting[key];
        if (waiting.empty())
            return;
        const auto chosen = oldest ? waiting.begin() : std::prev(waiting.end());
        auto sender = std::move(*chosen);
        waiting.erase(chosen);
        sender.send(true);
    }
};

class ScriptedLibraryReads : public virtual Script, public virtual LibraryReads {
    static QCoro::Task<AlbumList> shared(QCoro::Task<std::vector<Album>> answer)
    {
        co_return std::make_shared<const std::vector<Album>>(co_await std::move(answer));
    }

public:
    QCoro::Task<std::vector<Artist>> albumArtists(CancelToken token = {}) override
    {
        return respond<std::vector<Artist>>("albumArtists", token);
    }
    // Scripted as a list of albums; each answer is a list of its own.
    QCoro::Task<AlbumList> albums(AlbumSort sort, std::optional<AlbumFilter> filter, CancelToken token = {}) override
    {
        return shared(respond<std::vector<Album>>(
            "albums " + std::string(rawValue(sort)) + (filter ? " " + text(*filter) : ""), token));
    }
    QCoro::Task<std::vector<Artist>> albumArtistsInGenre(std::vector<ItemID> genres, CancelToken token = {}) override
    {
        return respond<std::vector<Artist>>("albumArtistsInGenre " + text(genres), token);
    }
    QCoro::Task<ArtistTracks> artistTracks(ItemID artist, CancelToken token = {}) override
    {
        return respond<ArtistTracks>("artistTracks " + text(artist), token);
    }
    QCoro::Task<FolderContents> folderContents(std::optional<ItemID> folder, CancelToken token = {}) override
    {
        return respond<FolderContents>("folderContents " + (folder ? text(*folder) : std::string("root")), token);
    }
    QCoro::Task<LibraryCounts> libraryCounts(CancelToken token = {}) override
    {
        return respond<LibraryCounts>("libraryCounts", token);
    }
    QCoro::Task<std::vector<Genre>> genres(CancelToken token = {}) override
    {
        return respond<std::vector<Genre>>("genres", token);
    }
    QCoro::Task<Favourites> favouriteItems(CancelToken token = {}) override
    {
        return respond<Favourites>("favouriteItems", token);
    }
    QCoro::Task<bool> hasFavourites(CancelToken token = {}) override { return respond<bool>("hasFavourites", token); }
    QCoro::Task<ArtistDetail> artistDetail(ItemID artist, CancelToken token = {}) override
    {
        return respond<ArtistDetail>("artistDetail " + text(artist), token);
    }
    QCoro::Task<AlbumDetail> albumDetail(ItemID album, CancelToken token = {}) override
    {
        return respond<AlbumDetail>("albumDetail " + text(album), token);
    }
    QCoro::Task<std::vector<Track>> albumTracks(ItemID album, CancelToken token = {}) override
    {
        return respond<std::vector<Track>>("albumTracks " + text(album), token);
    }
    QCoro::Task<std::vector<Playlist>> playlists(CancelToken token = {}) override
    {
        return respond<std::vector<Playlist>>("playlists", token);
    }
    QCoro::Task<std::vector<PlaylistEntry>> playlistEntries(ItemID playlist, CancelToken token = {}) override
    {
        return respond<std::vector<PlaylistEntry>>("playlistEntries " + text(playlist), token);
    }
    QCoro::Task<SearchResults> search(std::string query, int64_t limit, CancelToken token = {}) override
    {
        return respond<SearchResults>("search " + query + " " + std::to_string(limit), token);
    }
    QCoro::Task<std::vector<Album>> searchAlbums(std::string query, int64_t limit, CancelToken token = {}) override
    {
        return respond<std::vector<Album>>("searchAlbums " + query + " " + std::to_string(limit), token);
    }
    QCoro::Task<std::vector<Track>> scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                CancelToken token = {}) override
    {
        return respond<std::vector<Track>>(
            "scopeTracks " + text(scope) + " " + text(order) + " " + std::to_string(limit), token);
    }
    QCoro::Task<std::vector<Track>> poolTracks(TrackPool pool, PoolOrder order, int64_t limit,
                                               CancelToken token = {}) override
    {
        return respond<std::vector<Track>>("poolTracks " + text(pool) + " " + text(order) + " " + std::to_string(limit),
                                           token);
    }
    QCoro::Task<std::vector<Album>> recentlyAddedAlbums(int64_t limit, CancelToken token = {}) override
    {
        return respond<std::vector<Album>>("recentlyAddedAlbums " + std::to_string(limit), token);
    }
    QCoro::Task<std::vector<Album>> albumReleaseDates(CancelToken token = {}) override
    {
        return respond<std::vector<Album>>("albumReleaseDates", token);
    }
    QCoro::Task<std::vector<Track>> recentlyPlayedTracks(int64_t limit, CancelToken token = {}) override
    {
        return respond<std::vector<Track>>("recentlyPlayedTracks " + std::to_string(limit), token);
    }
    QCoro::Task<std::map<ItemID, int64_t>> childCounts(std::vector<ItemID>, CancelToken token = {}) override
    {
        return respond<std::map<ItemID, int64_t>>("childCounts", token);
    }
    std::optional<QUrl> artworkRequest(const ItemID &item, const std::optional<std::string> &tag,
                                       int64_t maxWidth) const override
    {
        return QUrl(QString::fromStdString("http://127.0.0.1/Items/" + item.rawValue + "/Images/Primary?tag=" +
                                           tag.value_or("") + "&maxWidth=" + std::to_string(maxWidth)));
    }
};

class ScriptedLibraryWrites : public virtual Script, public virtual LibraryWrites {
public:
    QCoro::Task<Playlist> createPlaylist(std::string name, std::vector<Track>, CancelToken token = {}) override
    {
        return respond<Playlist>("createPlaylist " + name, token);
    }
    QCoro::Task<void> addToPlaylist(ItemID playlist, std::vector<ItemID>, CancelToken token = {}) override
    {
        return respondVoid("addToPlaylist " + text(playlist), token);
    }
    QCoro::Task<void> removeFromPlaylist(ItemID playlist, std::vector<std::string> entryIDs,
                                         CancelToken token = {}) override
    {
        std::string ids;
        for (std::size_t i = 0; i < entryIDs.size(); ++i)
            ids += (i ? "," : "") + entryIDs[i];
        return respondVoid("removeFromPlaylist " + text(playlist) + " " + ids, token);
    }
    QCoro::Task<void> movePlaylistEntry(ItemID playlist, std::string entryID, int64_t newIndex,
                                        CancelToken token = {}) override
    {
        return respondVoid("movePlaylistEntry " + text(playlist) + " " + entryID + " " + std::to_string(newIndex),
                           token);
    }
    QCoro::Task<void> renamePlaylist(ItemID playlist, std::string, CancelToken token = {}) override
    {
        return respondVoid("renamePlaylist " + text(playlist), token);
    }
    QCoro::Task<void> deleteItem(ItemID item, CancelToken token = {}) override
    {
        return respondVoid("deleteItem " + text(item), token);
    }
    QCoro::Task<void> setFavourite(ItemID item, bool favourite, CancelToken token = {}) override
    {
        return respondVoid("setFavourite " + text(item) + (favourite ? " true" : " false"), token);
    }
};

class ScriptedAudioDelivery : public virtual Script, public virtual AudioDelivery {
public:
    QCoro::Task<PlaybackPlan> playbackPlan(Track track, Quality, CancelToken token = {}) override
    {
        return respond<PlaybackPlan>("playbackPlan " + text(track.id()), token);
    }
    QCoro::Task<DownloadRequest> downloadRequest(Track track, Quality, PlaybackDevice, CancelToken token = {}) override
    {
        return respond<DownloadRequest>("downloadRequest " + text(track.id()), token);
    }
};

class ScriptedPlayReports : public virtual Script, public virtual PlayReports {
public:
    QCoro::Task<void> reportPlaybackStart(PlaybackPlan plan, double position, CancelToken token = {}) override
    {
        m_state->reports.push_back({"start", plan.item.rawValue, plan.sessionID, position, false});
        return respondVoid("reportPlaybackStart " + text(plan.item), token);
    }
    QCoro::Task<void> reportPlaybackProgress(PlaybackPlan plan, double position, bool paused,
                                             CancelToken token = {}) override
    {
        m_state->reports.push_back({"progress", plan.item.rawValue, plan.sessionID, position, paused});
        return respondVoid("reportPlaybackProgress " + text(plan.item), token);
    }
    QCoro::Task<void> reportPlaybackStopped(PlaybackPlan plan, double position, CancelToken token = {}) override
    {
        m_state->reports.push_back({"stop", plan.item.rawValue, plan.sessionID, position, false});
        return respondVoid("reportPlaybackStopped " + text(plan.item), token);
    }
    QCoro::Task<std::optional<Date>> lastPlayedDate(ItemID item, CancelToken token = {}) override
    {
        return respond<std::optional<Date>>("lastPlayedDate " + text(item), token);
    }
    QCoro::Task<void> markPlayed(ItemID item, Date, CancelToken token = {}) override
    {
        return respondVoid("markPlayed " + text(item), token);
    }
};

class ScriptedMixesAndLyrics : public virtual Script, public virtual MixesAndLyrics {
public:
    QCoro::Task<std::vector<Track>> instantMix(MixSeed seed, int64_t limit, CancelToken token = {}) override
    {
        return respond<std::vector<Track>>("instantMix " + text(seed) + " " + std::to_string(limit), token);
    }
    QCoro::Task<std::optional<Lyrics>> lyrics(ItemID track, CancelToken token = {}) override
    {
        return respond<std::optional<Lyrics>>("lyrics " + text(track), token);
    }
};

class ScriptedServerIdentity : public virtual Script, public virtual ServerIdentity {
public:
    QCoro::Task<std::optional<std::string>> serverName(CancelToken token = {}) override
    {
        return respond<std::optional<std::string>>("serverName", token);
    }
    QCoro::Task<std::optional<std::string>> serverID(CancelToken token = {}) override
    {
        return respond<std::optional<std::string>>("serverID", token);
    }
    QCoro::Task<std::optional<SharedPlayerKey>> remotePlayerKey(CancelToken token = {}) override
    {
        return respond<std::optional<SharedPlayerKey>>("remotePlayerKey", token);
    }
    QCoro::Task<SharedPlayerKey> storeRemotePlayerKey(CancelToken token = {}) override
    {
        return respond<SharedPlayerKey>("storeRemotePlayerKey", token);
    }
};

// Every slice: a whole MusicServer.
class ScriptedMusicServer : public MusicServer,
                            public ScriptedLibraryReads,
                            public ScriptedLibraryWrites,
                            public ScriptedAudioDelivery,
                            public ScriptedPlayReports,
                            public ScriptedMixesAndLyrics,
                            public ScriptedServerIdentity {};

} // namespace ostrel::test
