#pragma once
// SessionCommands: the command layer of one signed-in session, the one implementation of
// PlaybackCommands, plus the library lookups and collection play of the automation commands.
//
// It adds little of its own: each playback operation forwards to the session's Player (which itself
// decides whether to act here or send the command to the device that plays), the favourite mark goes
// through the session's edits, speaker mode into the play-on settings. What it adds:
//   - setPlaying(true) with nothing loaded plays the track of the stored now-playing snapshot, under
//     its album's title (else the track's), and fails with nothingToPlay when there is none or it
//     does not start;
//   - setFavourite and favouriteCurrent fail with nothingToPlay when no track is current, and map
//     the edit's server error (IntentFailure::forFavourite; the edits have reported it already);
//   - play and startRadio (the commands of other devices) record no listening history; the snapshot
//     fallback and the collection and radio starts below do;
//   - startRadio without a context plays under the title "Radio";
//   - takeOver plays the queue another device handed over and calls onTakenOver when a track is
//     current afterwards; handBack and move forward to the Player's hand-over operations.
// Only setPlaying and setFavourite fail among the PlaybackCommands operations.
//
// Library lookups (each fails with IntentFailure; a server error is first given to onServerError,
// except where noted):
//   playCollection     the item's tracks (LibraryContext::tracks; an artist shuffled comes in the
//                      server's random order), started in order or shuffled, under the item's context
//                      (an album's from the downloads first, then the server, else a bare one;
//                      an album read from the server gets its tracks and its context from one
//                      ask for its details; any other item's context is asked for at once beside
//                      the tracks);
//                      nothingToPlay for no tracks or when nothing is current afterwards
//   startItemRadio     a radio seeded by the item, "<name> Radio"
//   startStation       one of the three stations
//   entities           a stored reference still found: a playlist by id in the playlists list, an
//                      album or artist by its detail. Not found gives none (not reported); unreachable
//                      gives the reference itself when the item is downloaded, else fails unreachable;
//                      unauthorized fails signedOut; anything else nothingToPlay
//   searchEntities     the server's search with 5 per kind: playlists, then albums, then artists
//   suggestedEntities  the account's playlists, all of them
// The playlists list is kept 30 s (by the clock given) and only while the edits' playlists revision
// is unchanged; callers asking while it is being fetched for the same revision share that fetch.
//
// Lifecycle: made with create() once the session's Player, server, edits and library context exist;
// held by shared pointer (an operation keeps the layer alive until it ends). shutdown() at the
// session's teardown: server requests still running are cancelled, and no operation calls the
// Player or the server-error handler afterwards (they end with CancellationError or do nothing).
//
// Main thread.
#include "Ostrel/commands/LibraryItemEntity.h"
#include "Ostrel/commands/PlaybackCommands.h"
#include "Ostrel/commands/StationChoice.h"
#include "OstrelCore/values/CollectionRef.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/SharedOperation.h"
#include "OstrelScreens/library/context/LibraryContext.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class Player;
class RemoteSettingsModel;
class SettingsStore;

class SessionCommands final : public PlaybackCommands, public std::enable_shared_from_this<SessionCommands> {
    struct Passkey {};

public:
    // player, server and the library context's edits are required; the others may be left empty.
    struct Services {
        QPointer<Player> player;
        std::shared_ptr<MusicServer> server;
        // The account's library context; its edits are the session's one edit state.
        LibraryContext library;
        // The account's server-error handler; unauthorized signs the user out.
        std::function<void(ServerError)> onServerError;
        std::shared_ptr<RemoteSettingsModel> remoteSettings;
        // Another device handed its queue to this one and a track is current.
        std::function<void()> onTakenOver;
        // The application group's settings, where the now-playing snapshot is kept; none: no snapshot.
        std::shared_ptr<const SettingsStore> groupDefaults;
        // The age of the kept playlists; the system clock when none.
        std::shared_ptr<const Clock> clock;
    };

    static std::shared_ptr<SessionCommands> create(Services services);
    SessionCommands(Passkey, Services services);
    ~SessionCommands() override;

    void shutdown();

    // --- PlaybackCommands ---
    QCoro::Task<void> setPlaying(bool playing) override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> next() override;
    QCoro::Task<void> previous() override;
    QCoro::Task<void> setFavourite(bool on) override;
    QCoro::Task<void> setShuffle(bool on) override;
    QCoro::Task<void> setRepeat(RepeatMode mode) override;
    QCoro::Task<void> skipTo(QUuid token) override;
    QCoro::Task<void> seek(double seconds) override;
    QCoro::Task<void> play(std::vector<Track> tracks, std::optional<PlayContext> context, bool shuffled,
                           int64_t startIndex) override;
    QCoro::Task<void> playNext(std::vector<Track> tracks) override;
    QCoro::Task<void> addToQueue(std::vector<Track> tracks) override;
    QCoro::Task<void> move(std::vector<QUuid> tokens, std::optional<QUuid> after) override;
    QCoro::Task<void> remove(std::vector<QUuid> tokens) override;
    QCoro::Task<void> clearUpcoming() override;
    QCoro::Task<void> startRadio(RadioSource source, std::optional<PlayContext> context) override;
    QCoro::Task<void> takeOver(QueueHandoff handoff) override;
    QCoro::Task<void> handBack() override;
    QCoro::Task<void> setSpeakerMode(bool on) override;

    // --- library lookups and collection play ---
    QCoro::Task<void> playCollection(LibraryItemEntity::Ref ref, bool shuffle);
    QCoro::Task<void> startItemRadio(LibraryItemEntity::Ref ref);
    QCoro::Task<void> startStation(StationChoice station);
    // The title of the track marked.
    QCoro::Task<std::string> favouriteCurrent();
    QCoro::Task<std::optional<LibraryItemEntity>> entities(LibraryItemEntity::Ref ref);
    QCoro::Task<std::vector<LibraryItemEntity>> searchEntities(std::string text);
    QCoro::Task<std::vector<LibraryItemEntity>> suggestedEntities();

    static CollectionRef collectionRef(const LibraryItemEntity::Ref &ref);
    // Never fails.
    QCoro::Task<PlayContext> playContext(LibraryItemEntity::Ref ref);
    // An album's context from the downloads' copy of its details; none without one.
    std::optional<PlayContext> keptAlbumContext(const ItemID &album) const;
    // The server's playlists, kept or fetched; throws ServerError (not reported here).
    QCoro::Task<std::vector<Playlist>> playlists();

    Player *player() const;

    static constexpr std::chrono::seconds playlistsLifetime{30};
    static constexpr int64_t searchLimit = 5;
    static constexpr const char *radioTitle = "Radio";

private:
    struct KeptPlaylists {
        int64_t revision = 0;
        Clock::Duration fetchedAt{};
        std::vector<Playlist> playlists;
    };
    struct PlaylistsFlight {
        explicit PlaylistsFlight(int64_t revision) : revision(revision) {}
        int64_t revision = 0;
        SharedOperation<std::vector<Playlist>> fetch;
    };

    static QCoro::Task<std::vector<Playlist>> fetchPlaylists(std::shared_ptr<MusicServer> server, CancelToken token);
    // Marks the current track; its title.
    QCoro::Task<std::string> markCurrent(bool on);
    // The Player while the session is up; none after shutdown or once the Player is gone.
    Player *livePlayer() const;
    void report(const ServerError &error) const;
    void checkOpen() const;

    Services m_services;
    std::optional<KeptPlaylists> m_keptPlaylists;
    std::shared_ptr<PlaylistsFlight> m_playlistsFlight;
    CancelSource m_cancel;
};

} // namespace ostrel
