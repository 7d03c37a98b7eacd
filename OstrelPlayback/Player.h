#pragma once
// Player: the playback controller of one signed-in account. It owns the queue, the engine window (the
// slots handed to the audio engine: the current item and up to two upcoming ones), the play-report
// bookkeeping and the stream-cache window; screens read its properties and call its operations.
//
// Lifecycle
//   - Made by the composition root for one account, after the engine and the stores; shutdown() ends
//     it for good before the account's services are replaced. A dead Player ignores every operation
//     (settings are still saved), every late answer and every engine event.
//   - Construction takes the engine's event stream (asking for it finishes the stream handed out
//     before) and starts the long-lived work: the engine-event loop, the 10-second progress ticker,
//     and observers of the engine state, the network's online state and the stream cache's revision.
//   - Destroying the Player cancels its tasks; report tasks already started still go out (they hold
//     copies of what they need, not the Player).
//
// Threads: main thread only. Every coroutine re-checks the Player and its guard after each await:
// `revision` (what is to be played), `epoch` (the plan of the upcoming slots) and `isDead`.
//
// Observation: each observed value has a change signal, emitted only when the value changes; every
// assignment of the queue also raises queueRevision (and always signals it).
//
// Sign-out: onServerError is called with unauthorized only while the Player is alive, and for an
// engine failure only when the failed item was handed out by this Player (a late failure of the
// previous account's items signs nobody out).
//
// Play-on: remoteTarget (a RemoteTarget) says where commands go. While another device is the target,
// every user operation sends a command job to it instead of acting here (jobs run one at a time, in
// order, and are dropped unsent once the target or its generation changed), and the queue state is a
// mirror of that device's last accepted PlayerState (entry ids are its entry tokens). The browser,
// the link and the account tag come from startRemoteServices (the play-on session); shutdown stops
// them. As a player, this device takes a handed queue over with takeOver and gives it up with handBack.
// Qt's headers first: moc reads the standard library's C++20 headers only after them.
#include <QObject>

#include "OstrelAudio/engine/AudioEngineControl.h"
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/library/FormatBadge.h"
#include "OstrelCore/link/PlayerState.h"
#include "OstrelCore/link/QueueHandoff.h"
#include "OstrelCore/link/RemoteChoice.h"
#include "OstrelCore/link/RemotePlayerInfo.h"
#include "OstrelCore/link/RemotePlayerLink.h"
#include "OstrelCore/link/RemotePlayers.h"
#include "OstrelCore/link/RemoteTarget.h"
#include "OstrelCore/playback/CacheKey.h"
#include "OstrelCore/playback/OutputRoute.h"
#include "OstrelCore/playback/PlaybackSettings.h"
#include "OstrelCore/playback/RepeatMode.h"
#include "OstrelCore/values/Lyrics.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelCore/values/Track.h"
#include "OstrelPlatform/async/AsyncQueue.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlayback/NowPlaying.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelServer/PlaybackPlan.h"
#include "OstrelServer/RadioService.h"
#include "OstrelStore/ports/CoverImages.h"
#include "OstrelStore/ports/DownloadLookup.h"
#include "OstrelStore/ports/HistoryRecorder.h"
#include "OstrelStore/ports/NetworkStatus.h"
#include "OstrelStore/ports/ReportOutbox.h"
#include "OstrelStore/ports/StreamCacheControl.h"

#include <QPointer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace ostrel {

class SettingsStore;

// One position in the queue: a fresh id for every entry the Player makes, the track, and whether
// autoplay suggested it.
struct QueueEntry {
    QUuid id{};
    Track track{};
    bool isAutoplay = false;

    bool operator==(const QueueEntry &) const = default;
};

// How an awaited play-on command ended: the player answered (its state is mirrored already), the
// answer did not come in time (the command may have run), or it was never sent or not delivered.
enum class RemoteSendOutcome { answered, mayHaveRun, dropped };

// Where an item's bytes come from. asStored and transcode are the streamed kinds.
enum class PlayerSourceKind { download, cache, asStored, transcode };
constexpr auto enumTable(PlayerSourceKind)
{
    return makeEnumTable<PlayerSourceKind>({{PlayerSourceKind::download, "download"},
                                            {PlayerSourceKind::cache, "cache"},
                                            {PlayerSourceKind::asStored, "asStored"},
                                            {PlayerSourceKind::transcode, "transcode"}});
}

// What is known of the playing item: where its bytes come from, the format the engine receives and
// the levelling gain; and, once the engine has reported on the item, what its decoder found (codec,
// the source's rate and channels, priming, remainder and decoded frames) with the frame count the
// track's duration promises (duration × rate, rounded, plus priming and remainder), none without a
// duration. Those seven are none until the engine reports.
struct PlayerDiagnostic {
    PlayerSourceKind kind = PlayerSourceKind::download;
    AudioFormat delivered;
    std::optional<double> gainDB;
    std::optional<std::string> codec;
    std::optional<double> sampleRate;
    std::optional<int64_t> channels;
    std::optional<int64_t> primingFrames;
    std::optional<int64_t> remainderFrames;
    std::optional<int64_t> decodedFrames;
    std::optional<int64_t> expectedFrames;

    bool operator==(const PlayerDiagnostic &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("kind", &PlayerDiagnostic::kind),
                          jsonField("delivered", &PlayerDiagnostic::delivered),
                          jsonField("gainDB", &PlayerDiagnostic::gainDB),
                          jsonField("codec", &PlayerDiagnostic::codec),
                          jsonField("sampleRate", &PlayerDiagnostic::sampleRate),
                          jsonField("channels", &PlayerDiagnostic::channels),
                          jsonField("primingFrames", &PlayerDiagnostic::primingFrames),
                          jsonField("remainderFrames", &PlayerDiagnostic::remainderFrames),
                          jsonField("decodedFrames", &PlayerDiagnostic::decodedFrames),
                          jsonField("expectedFrames", &PlayerDiagnostic::expectedFrames)};
    }
};

class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 queueRevision READ queueRevision NOTIFY queueRevisionChanged)
    Q_PROPERTY(int currentIndex READ currentIndexOrMinusOne NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY shuffleChanged)
    Q_PROPERTY(QString playingFrom READ playingFromText NOTIFY playingFromChanged)
    Q_PROPERTY(QString formatBadge READ formatBadgeText NOTIFY formatBadgeChanged)
    Q_PROPERTY(bool engineQueueEnded READ engineQueueEnded NOTIFY engineQueueEndedChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isWaiting READ isWaiting NOTIFY isPlayingChanged)

public:
    // One queue entry resolved for the engine.
    struct Slot {
        AudioItemToken token;
        QUuid entryID;
        Track track;
        PlayerSourceKind kind = PlayerSourceKind::download;
        AudioFormat delivered;
        std::optional<AudioFormat> stored;
        bool isTranscode = false;
        std::shared_ptr<AudioSource> source;
        std::optional<PlaybackPlan> plan; // exactly for the streamed kinds
        std::optional<CacheKey> cacheKey; // all kinds but download
    };
    // The outcome of resolving one entry.
    using SlotResult = std::variant<Slot, ServerError>;

    // The answer of findPlayable.
    struct Playable {
        enum class Kind { found, none, unauthorized, superseded };
        Kind kind = Kind::none;
        std::optional<Slot> slot;         // found
        std::vector<QUuid> skipped;       // found: entries tried before that failed (not unreachable)
        int64_t passedOver = 0;           // found: entries tried before that were unreachable
        std::optional<ServerError> error; // none: the first error met
    };

    // The item whose play is being reported.
    struct ActiveItem {
        AudioItemToken token;
        std::optional<PlaybackPlan> plan; // none: no progress or stop report
        Track track;
        // Set by its start report once the server confirmed the play session; until then (and for
        // good when the start failed: the play is marked through the outbox instead) its progress and
        // stop reports are not sent, so the play reaches the server once.
        std::shared_ptr<bool> sessionStarted = std::make_shared<bool>(false);
    };

    struct Services {
        std::shared_ptr<AudioEngineControl> engine;
        std::shared_ptr<MusicServer> server;
        std::shared_ptr<DownloadLookup> downloads;
        std::shared_ptr<StreamCacheControl> streamCache;
        std::shared_ptr<ReportOutbox> outbox;
        std::shared_ptr<HistoryRecorder> history;
        std::shared_ptr<NetworkStatus> network;
        std::shared_ptr<SettingsStore> defaults;
        // The current date (history entries, report dates).
        std::function<Date()> clock;
        // The rhythm of the progress ticker; a steady clock when none.
        std::shared_ptr<const Clock> tickClock;
        // Called with unauthorized; the application signs the user out.
        std::function<void(ServerError)> onServerError;
        // Told of each play report as it goes to the server ("start", "progress" or "stop", the plan,
        // the position and the paused flag); for developer tools. May be empty.
        std::function<void(const std::string &kind, const PlaybackPlan &plan, double position, bool paused)>
            reportObserver;
        // Told of each engine event before the Player handles it; for developer tools. May be empty.
        std::function<void(const AudioEngineEvent &)> eventObserver;
        // Cover images for the now-playing information; no covers when none.
        std::shared_ptr<CoverImages> artwork;
        // Starts watching the system's output route; the handler is called on this thread with each
        // route, and the watch lasts while the returned object lives. No route when none.
        using RouteHandler = std::function<void(const std::optional<OutputRoute> &)>;
        std::function<std::shared_ptr<void>(RouteHandler)> watchRoute;
        // Starts watching for the computer going to sleep; the handler pauses, and returns once
        // paused. The watch lasts while the returned object lives. None: no watch.
        std::function<std::shared_ptr<void>(std::function<void()>)> watchSleep;
    };

    explicit Player(Services services, QObject *parent = nullptr);
    ~Player() override;

    // --- observed state ---
    const std::vector<QueueEntry> &queue() const { return m_queue; }
    qint64 queueRevision() const { return m_queueRevision; }
    std::optional<int64_t> currentIndex() const { return m_currentIndex; }
    const std::vector<QueueEntry> &autoplayUpcoming() const { return m_autoplayUpcoming; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<std::string> &notice() const { return m_notice; }
    bool shuffle() const { return m_shuffle; }
    RepeatMode repeatMode() const { return m_repeatMode; }
    const std::optional<std::string> &playingFrom() const { return m_playingFrom; }
    const std::optional<HistorySubject> &playingSubject() const { return m_playingSubject; }
    const std::optional<FormatBadge> &formatBadge() const { return m_formatBadge; }
    const std::optional<Quality> &qualityOverride() const { return m_qualityOverride; }
    void setQualityOverride(std::optional<Quality> quality);
    const PlaybackSettings &settings() const { return m_settings; }
    // Stores the settings, saves them and applies them to the engine window.
    void setSettings(PlaybackSettings settings);
    bool engineQueueEnded() const { return m_engineQueueEnded; }
    int64_t seekCount() const { return m_seekCount; }
    const std::optional<Lyrics> &lyrics() const { return m_lyrics; }
    bool isLoadingLyrics() const { return m_isLoadingLyrics; }
    bool lyricsUnavailable() const { return m_lyricsUnavailable; }
    const std::optional<OutputRoute> &systemRoute() const { return m_systemRoute; }
    // The now-playing information (none when nothing is current) and its playback state.
    const std::optional<NowPlayingInfo> &nowPlaying() const { return m_nowPlaying; }
    NowPlayingState nowPlayingState() const { return m_nowPlayingState; }

    // --- plain state read by other parts of the application ---
    const std::optional<PlayContext> &playContext() const { return m_playContext; }
    const std::optional<std::vector<QUuid>> &shuffleOrigin() const { return m_shuffleOrigin; }
    const std::vector<Slot> &window() const { return m_window; }
    const std::vector<Slot> &departed() const { return m_departed; }
    const std::optional<ActiveItem> &active() const { return m_active; }
    const std::optional<QUuid> &alreadyCountedEntry() const { return m_alreadyCountedEntry; }
    // Sets the entry whose next start is not counted again (a play counted elsewhere).
    void setAlreadyCountedEntry(std::optional<QUuid> entry) { m_alreadyCountedEntry = std::move(entry); }
    // The entry whose item started last here; its play has been counted (here or before a hand-over).
    const std::optional<QUuid> &countedEntry() const { return m_countedEntry; }
    bool isDead() const { return m_isDead; }
    // Report and outbox-send tasks not finished yet (they outlive shutdown).
    size_t reportsInFlight() const { return m_reports.activeCount(); }
    // Delivers true once every session report made so far (the stop report shutdown makes among them)
    // has been answered or has failed; also after shutdown and after the Player has gone, while the
    // event loop runs. What the application's quit waits for.
    OneShot<bool> reportsSettled();
    int64_t revision() const { return m_revision; }
    int64_t epoch() const { return m_epoch; }

    // --- derived values ---
    std::optional<QueueEntry> currentEntry() const { return entryAt(m_currentIndex.value_or(-1)); }
    std::optional<Track> currentTrack() const;
    std::optional<QueueEntry> entryAt(int64_t index) const;
    std::vector<QueueEntry> upcoming() const;
    bool isPlaying() const;
    bool isWaiting() const;
    // Seconds into the current track.
    double position();
    double volume() const;
    // The playing slot's diagnostic: none while the engine window is empty. diagnosticChanged is
    // emitted whenever it may have changed (the engine's diagnostics, the playing slot).
    std::optional<PlayerDiagnostic> diagnostic() const;
    void setVolume(double volume);
    bool autoplayActive() const;
    // Locally, whether a radio source is set; while another device plays, whether its play context's
    // subject is a radio, a station or a mix.
    bool isRadio() const;
    // Another device is the play target: operations send play-on actions instead of acting here.
    bool isRemote() const { return m_remoteTarget.place.kind() == RemoteChoice::Kind::player; }
    bool noMoreSimilar() const { return m_noMoreSimilar; }
    // The quality asked for when streaming or looking in the stream cache.
    Quality streamQuality() const;

    // --- operations ---
    // Replaces the queue with the tracks and starts the first playable one from startIndex (clamped).
    QCoro::Task<void> play(std::vector<Track> tracks, std::optional<int64_t> startIndex = std::nullopt,
                           bool shuffled = false, std::optional<PlayContext> context = std::nullopt,
                           bool recordsHistory = true);
    // Starts a radio: its first batch becomes the queue, which later batches extend.
    QCoro::Task<void> startRadio(RadioSource source, PlayContext context, bool recordsHistory = true);
    // Stops output and keeps the position.
    void pause();
    // Continues output; after the engine ran out, goes on with the next entry when there is one, or
    // plays the last entry again.
    void resume();
    void togglePlayPause();
    // Moves the current item to the position; the shown position follows at once. A position that is
    // not a finite number is ignored.
    void seek(double seconds);
    // Plays the entry with that id (a queue entry or an autoplay suggestion).
    void skipTo(const QUuid &entry);
    // The next entry (wrapping with repeat all, or the first autoplay suggestion).
    void next();
    // Restarts the current entry past 3 s or at the first one, else goes to the previous entry.
    void previous();
    // Plays the queue entry at the index: at once when the engine window holds it, else once resolved.
    void jump(int64_t index);
    // The index of the entry a jump is resolving, else the current index.
    std::optional<int64_t> targetIndex() const;
    bool hasCurrentEntry() const { return targetIndex().has_value(); }
    bool hasNext() const;
    // The engine played out the last entry of the queue (here).
    bool hasFinished() const;

    // --- queue edits ---
    // Appends the tracks; an empty queue plays them instead (recording the context).
    QCoro::Task<void> addToQueue(std::vector<Track> tracks, std::optional<PlayContext> context = std::nullopt);
    // Inserts the tracks right after the current entry; an empty queue plays them instead.
    QCoro::Task<void> playNext(std::vector<Track> tracks, std::optional<PlayContext> context = std::nullopt);
    // Moves the upcoming entries at the offsets (into upcoming()) to appear at the destination offset,
    // as list views move rows: the destination is a position in the list before the move.
    void moveUpcoming(std::vector<int64_t> offsets, int64_t destination);
    // Removes an upcoming entry; the current entry and the ones before it stay.
    void remove(const QUuid &entry);
    // Removes every entry after the current one.
    void clearUpcoming();
    // Creates a server playlist of the queue's tracks. Throws ServerError (notFound for an empty queue).
    QCoro::Task<Playlist> saveQueueAsPlaylist(std::string name);

    // --- play modes ---
    void setShuffle(bool on);
    void toggleShuffle() { setShuffle(!m_shuffle); }
    void setRepeat(RepeatMode mode);
    void cycleRepeat();

    // --- media controls ---
    void handleMediaCommand(const MediaCommand &command);
    // Rebuilds the now-playing information from the current state.
    void updateNowPlayingInfo();
    // The computer is about to sleep: pauses this device (a remote player is left playing).
    void pauseForSleep();
    // Fetches the lyrics of the current track unless they are present or on their way.
    void loadLyrics();
    // Ends the Player for good.
    void shutdown();

    // --- play-on: this device as the player a controller hands its queue to ---
    // Plays a handed queue from its current entry (at its position and play state when that entry can
    // be had, else the next playable one from the start); this device becomes the play target. A
    // handoff without a valid current index changes nothing.
    QCoro::Task<void> takeOver(QueueHandoff handoff);
    // Makes this device the play target with nothing pending; the remote state is forgotten.
    void settleTargetHere();
    // A controller takes the queue back: this device stops and empties its queue.
    void handBack();
    // Moves the upcoming entries named by the tokens (in queue order) to follow the anchor entry, or to
    // open the upcoming entries without one (or when no remaining entry is the anchor).
    void moveEntries(const std::vector<QUuid> &tokens, std::optional<QUuid> after);
    // The order turning shuffle off restores, while shuffle is on.
    std::optional<std::vector<QUuid>> putBackOrder() const;
    // The delivered format of the item the engine plays (the window's first slot).
    std::optional<AudioFormat> deliveredFormat() const;
    // Stops this device's playback and keeps the queue: the planning, refill, lyrics and swap work are
    // made stale, the active item's stop report goes out, the engine stops and the window empties.
    void stopLocal();

    // --- play-on: the controller ---
    // The browser, the link and the account tag; a second start is ignored. Started once per Player,
    // until shutdown stops them.
    void startRemoteServices(std::shared_ptr<RemotePlayers> players, std::shared_ptr<RemotePlayerLink> link,
                             std::string accountTag);
    bool hasRemoteServices() const { return m_remoteServices.has_value(); }
    // The Play-on chooser came on screen / left it: the browser runs while one is open (or while a
    // player is chosen, a transfer is pending or a hand-back is owed).
    void beginBrowsing();
    void endBrowsing();
    // Makes the player (or this device) the play target: the queue playing here is handed over, or
    // the chosen player is asked for its state; choosing this device takes the queue back.
    QCoro::Task<void> choose(RemoteChoice choice);
    // Asks the player to keep its computer awake (or not); the mode it reports is remembered.
    QCoro::Task<void> setSpeakerMode(bool on, QUuid player);
    // Sends the action to the chosen player, without waiting / waiting for how it ended.
    void sendToPlayer(PlayerCommand::Action action);
    QCoro::Task<RemoteSendOutcome> sendToPlayerAndWait(PlayerCommand::Action action);
    // The queue as this device would hand it over: none without a valid current index.
    std::optional<QueueHandoff> makeHandoff();
    // Ends the controller side: the target returns here, jobs are dropped, the browser and the
    // connections stop. Called by shutdown.
    void stopRemote();

    const RemoteTarget &remoteTarget() const { return m_remoteTarget; }
    // The last state applied from the chosen player.
    const std::optional<PlayerState> &remoteState() const { return m_remoteState; }
    bool isRemotePending() const { return m_remoteTarget.pending.kind() != RemoteTarget::Pending::Kind::none; }
    RemoteReachability remoteReachability() const { return m_remoteTarget.reachability; }
    // The players for the chooser: the found ones with their speaker modes, plus the chosen player
    // built from its last state when the browser no longer lists it.
    std::vector<RemotePlayerInfo> remotePlayers() const;
    std::optional<RemotePlayerInfo> currentRemotePlayer() const;
    const std::vector<RemotePlayerInfo> &remoteFound() const { return m_remoteFound; }
    const std::map<QUuid, bool> &speakerModes() const { return m_speakerModes; }
    bool localNetworkDenied() const { return m_localNetworkDenied; }
    // Players a link connection was asked for, with the target generation it was asked for.
    const std::map<QUuid, int64_t> &remoteConnections() const { return m_connected; }
    int64_t browseRequests() const { return m_browseRequests; }
    bool isBrowsing() const { return m_browse != nullptr; }

    // Moves autoplay suggestions 0...n into the queue; the queue index of the one that was at n.
    int64_t promoteAutoplay(int64_t n);
    // Starts a radio or autoplay refill when few entries are left after the current one.
    void refillIfNeeded();

    // --- the building blocks, public for the tools and tests that drive them ---
    // Resolves each entry to a slot or a server error, in entry order.
    QCoro::Task<std::vector<SlotResult>> makeSlot(std::vector<QueueEntry> entries);
    // A cache slot for the entry when the stream cache holds its file at the stream quality.
    std::optional<Slot> cachedSlot(const QueueEntry &entry, std::optional<AudioItemToken> token = std::nullopt) const;
    // Closes the sources of the slots that hold a plan, one after another.
    static QCoro::Task<void> releaseSlots(std::vector<Slot> slotList);
    QCoro::Task<Playable> findPlayable(std::vector<QueueEntry> entries, int64_t startIndex, int64_t revision);
    void startSlot(Slot slot, int64_t index, bool play, double seconds);
    void noteSkipped(int64_t count);
    // The notice when no entry could be had: unreachable, or could not play.
    void noteNothingPlayable(const std::optional<ServerError> &error);
    // Plans the upcoming items and sets the stream cache's window, once the current item's own bytes
    // have been asked for (FirstRequestSignal); while a planning pass is out, the next starts when it ends
    // and takes over the plans it made, so no upcoming item is asked for twice.
    void refreshUpcoming();
    void updateCacheWindow();
    std::vector<QueueEntry> playOrder() const;
    // The play order without copying it: its length and its entry at an index below that length.
    size_t playOrderCount() const;
    const QueueEntry &playOrderAt(size_t index) const;
    std::vector<QueueEntry> upcomingEntries(int64_t index, int64_t limit) const;
    std::optional<double> itemGain(const Track &track) const;
    TrackTransition transition(const Track &from, const Track &to, bool sameEntry) const;
    TrackTransition transitionAfter(size_t index, const std::vector<Slot> &slotList) const;
    AudioItem audioItem(const Slot &slot, TrackTransition transition) const;
    void removeEntries(const std::vector<QUuid> &ids);
    void retireSlots(size_t n);
    void handleEngineEvent(const AudioEngineEvent &event);
    void finishActive(std::optional<double> position);
    // Starts a session report (start, progress, stop) after the one made before it has finished.
    void startReport(std::function<QCoro::Task<void>()> make);
    void reportProgress(bool paused);

    // The texts the user sees.
    static constexpr const char *unreachableNotice = "Can't reach your Jellyfin server.";
    static constexpr const char *couldNotPlayNotice = "Couldn't play that.";
    static constexpr const char *noMoreSimilarNotice = "No more similar tracks.";

Q_SIGNALS:
    void queueChanged();
    void queueRevisionChanged();
    void currentIndexChanged();
    void autoplayUpcomingChanged();
    void isLoadingChanged();
    void noticeChanged();
    void shuffleChanged();
    void repeatModeChanged();
    void playingFromChanged();
    void playingSubjectChanged();
    void formatBadgeChanged();
    void qualityOverrideChanged();
    void settingsChanged();
    void engineQueueEndedChanged();
    void seekCountChanged();
    void isPlayingChanged();
    void lyricsChanged();
    void isLoadingLyricsChanged();
    void lyricsUnavailableChanged();
    void systemRouteChanged();
    // The now-playing information or its state was rebuilt (emitted on every update).
    void nowPlayingChanged();
    void volumeChanged();
    void diagnosticChanged();
    void remoteTargetChanged();
    void remoteStateChanged();
    // Any of the play-on values changed (target, remote state, found players, speaker modes, the
    // local-network refusal).
    void remoteChanged();

private:
    struct PendingSeek {
        double target = 0;
        Date at;
        std::optional<QUuid> entry;
    };

    // Setters of observed values: store, and signal only a change (the queue always raises its revision).
    void setQueue(std::vector<QueueEntry> queue);
    void setCurrentIndex(std::optional<int64_t> index);
    void setAutoplayUpcoming(std::vector<QueueEntry> entries);
    void setIsLoading(bool loading);
    void setNotice(std::optional<std::string> notice);
    void storeShuffle(bool shuffle);
    void setPlayingFrom(std::optional<std::string> title);
    void setPlayingSubject(std::optional<HistorySubject> subject);
    void setFormatBadge(std::optional<FormatBadge> badge);
    void setEngineQueueEnded(bool ended);
    void setRepeatMode(RepeatMode mode);
    void setLyrics(std::optional<Lyrics> lyrics);
    void setIsLoadingLyrics(bool loading);
    void setLyricsUnavailable(bool unavailable);
    void setSystemRoute(std::optional<OutputRoute> route);
    // --- play-on controller (PlayerRemote*.cpp, PlayerMirror.cpp) ---
    struct RemoteServices {
        std::shared_ptr<RemotePlayers> players;
        std::shared_ptr<RemotePlayerLink> link;
        std::string accountTag;
    };
    // One command queued for the chosen player; reply only for awaited sends (dropped when discarded).
    struct RemoteJob {
        PlayerCommand::Action action;
        QUuid player;
        int64_t generation = 0;
        std::optional<OneShot<RemoteSendOutcome>::Sender> reply;
    };
    // Feeds the event to the play target, tells observers of a change and returns the effects.
    std::vector<RemoteTarget::Effect> feedRemoteTarget(const RemoteTarget::Event &event);
    void setRemoteState(std::optional<PlayerState> state);
    void setRemoteFound(std::vector<RemotePlayerInfo> found);
    void setLocalNetworkDenied(bool denied);
    void setSpeakerModeOf(const QUuid &player, bool on);
    // Connections and browsing follow the target.
    void syncConnections();
    void updateBrowsing();
    static PlayerCommand commandOf(PlayerCommand::Action action);
    ReceivedPlayerState received(PlayerState state, int64_t generation) const;
    void handleLinkEvent(const RemoteLinkEvent &event);
    QCoro::Task<void> runRemoteJob(RemoteJob job);
    QCoro::Task<void> handleRemoteEvent(std::vector<RemoteTarget::Effect> effects, std::optional<PlayerState> answer);
    QCoro::Task<void> askForState(QUuid player);
    QCoro::Task<void> resumeHere(RemoteTarget::ResumeSource source, std::optional<PlayerState> answer);
    void scheduleRemoteEffects(std::vector<RemoteTarget::Effect> effects);
    QCoro::Task<void> sendTakeOver(QUuid player);
    void notDelivered(int64_t generation);
    QCoro::Task<void> sendHandBack(QUuid player);
    // Whether the link connected to the player.
    static QCoro::Task<bool> connects(std::shared_ptr<RemotePlayerLink> link, QUuid player, int64_t generation);
    static QCoro::Task<void> connectQuietly(std::shared_ptr<RemotePlayerLink> link, QUuid player, int64_t generation);
    static QCoro::Task<void> linkEventLoop(QPointer<Player> self, RemotePlayerLink::EventStream stream,
                                           CancelToken token);
    static QCoro::Task<void> jobLoop(QPointer<Player> self, std::shared_ptr<AsyncQueue<RemoteJob>> jobs);
    static QCoro::Task<void> browseLoop(QPointer<Player> self, std::unique_ptr<RemotePlayersUpdateStream> stream,
                                        CancelToken token);
    static QCoro::Task<void> effectsLater(QPointer<Player> self, std::vector<RemoteTarget::Effect> effects,
                                          CancelToken token);
    // Mirroring the chosen player's state.
    void applyRemoteState(const ReceivedPlayerState &received);
    void mirrorRemoteState(PlayerState state);
    void clearRemoteMirror();

    int currentIndexOrMinusOne() const { return m_currentIndex ? int(*m_currentIndex) : -1; }
    QString noticeText() const { return m_notice ? QString::fromStdString(*m_notice) : QString(); }
    QString playingFromText() const { return m_playingFrom ? QString::fromStdString(*m_playingFrom) : QString(); }
    QString formatBadgeText() const { return m_formatBadge ? QString::fromStdString(m_formatBadge->text) : QString(); }

    void applySettings(const PlaybackSettings &previous);
    // The entries without those a search skipped.
    static std::vector<QueueEntry> withoutSkipped(std::vector<QueueEntry> entries, const std::vector<QUuid> &skipped);
    // The notices of a found entry: the entries skipped, or that unreachable ones were passed over.
    void noteFound(const Playable &found);
    // A search that found nothing: its notice, or the sign-out; nothing when superseded.
    void noteNotFound(const Playable &answer);
    // Places a found entry in the queue as it is now: the skipped entries leave it and the notices
    // are set. The entry's index, or none when it has left the queue (its slot is the caller's).
    std::optional<int64_t> placeResolved(const Playable &found);
    // What play and startRadio do with the first playable entry found (or not).
    void actOn(Playable answer, std::vector<QueueEntry> entries, std::optional<std::vector<QUuid>> shuffleOrigin,
               std::optional<RadioSource> radio, std::optional<PlayContext> context, bool recordsHistory);
    void adoptFound(Playable found, std::vector<QueueEntry> entries, std::optional<std::vector<QUuid>> shuffleOrigin,
                    std::optional<PlayContext> context, bool recordsHistory);
    Slot downloadSlot(const QueueEntry &entry, const DownloadedTrack &download) const;
    Slot planSlot(const QueueEntry &entry, PlaybackPlan plan, Quality quality) const;
    QCoro::Task<void> planUpcoming(CancelToken token, int64_t pass);
    void startPlanning();
    // True when the slot's server source has not been asked for its bytes yet; refreshUpcoming runs again
    // when it is.
    bool waitsForFirstRequest(const Slot &slot);
    // What a started slot asks of the server besides its audio: its lyrics, the plans of what follows,
    // suggestions; once its audio was asked for.
    void afterFirstRequest();
    QCoro::Task<void> swapInCachedFiles();
    void startSwap();
    void itemStarted(const Slot &slot);
    void itemEnded(const AudioItemToken &token);
    void itemFailed(const AudioItemToken &token, const AudioFailure &failure);
    void followStartedSlot(const Slot &slot);
    void markEngineRanOutIfOver();
    QCoro::Task<void> continueAfterRunningDry();
    void onEngineState();
    QCoro::Task<void> resolveJump(int64_t index);
    QCoro::Task<void> replayFinished();
    // The edits' common end: what comes next may have changed.
    void afterQueueEdit();
    QCoro::Task<void> addOrInsert(std::vector<Track> tracks, std::optional<PlayContext> context, bool next);
    // Sends the play-on move of the upcoming entries at the offsets to the destination.
    void sendMove(const std::vector<int64_t> &offsets, int64_t destination);
    // Records the context's listening-history entry, when it has one.
    void recordContext(const std::optional<PlayContext> &context);
    // Records the context's history entry unless the send was dropped.
    void recordHistory(const std::optional<PlayContext> &context, RemoteSendOutcome outcome, bool records);
    struct RefillAnswer {
        std::vector<Track> tracks;
        std::optional<ServerError> failure;
    };
    static QCoro::Task<void> refill(QPointer<Player> self, RadioService radio, std::optional<RadioSource> source,
                                    std::vector<Track> seeds, ItemIDSet excluding, Date now, QUuid id, int64_t revision,
                                    CancelToken token);
    void applyRefill(RefillAnswer answer, bool isRadio, const QUuid &id, int64_t revision);
    static QCoro::Task<void> fetchLyrics(QPointer<Player> self, std::shared_ptr<MusicServer> server, ItemID track,
                                         CancelToken token);
    void fetchCover(const Artwork &artwork);
    static QCoro::Task<void> coverTask(QPointer<Player> self, std::shared_ptr<CoverImages> images, QUrl url,
                                       Artwork artwork, CancelToken token);
    void onOnline();
    void onStreamCacheRevision();
    void tick();
    // onServerError, while this Player is alive.
    std::function<void(ServerError)> signOutWhileAlive() const;
    static AudioItemToken newToken();
    std::optional<int64_t> indexOfEntry(const QUuid &id) const;

    static QCoro::Task<void> eventLoop(QPointer<Player> self, AudioEngineControl::EventStream stream,
                                       CancelToken token);
    static QCoro::Task<void> tickerLoop(QPointer<Player> self, std::shared_ptr<const Clock> clock, CancelToken token);

    // Immutable after construction.
    Services m_services;
    RadioService m_radio;
    // False from shutdown on; report tasks hold it to decide whether they may still sign out.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // Observed.
    std::vector<QueueEntry> m_queue;
    qint64 m_queueRevision = 0;
    std::optional<int64_t> m_currentIndex;
    std::vector<QueueEntry> m_autoplayUpcoming;
    bool m_isLoading = false;
    std::optional<std::string> m_notice;
    bool m_shuffle = false;
    RepeatMode m_repeatMode = RepeatMode::off;
    std::optional<std::string> m_playingFrom;
    std::optional<HistorySubject> m_playingSubject;
    std::optional<FormatBadge> m_formatBadge;
    std::optional<Quality> m_qualityOverride;
    PlaybackSettings m_settings;
    bool m_engineQueueEnded = false;
    int64_t m_seekCount = 0;

    // Plain state.
    std::optional<QUuid> m_alreadyCountedEntry;
    std::optional<QUuid> m_countedEntry;
    int64_t m_revision = 0;
    int64_t m_epoch = 0;
    int64_t m_jumpID = 0;
    bool m_isDead = false;
    std::vector<Slot> m_window;
    std::vector<Slot> m_departed;
    // Tokens of the window whose item ended or failed in the engine (cleared when a slot starts).
    std::unordered_set<AudioItemToken> m_finishedTokens;
    // Every token this Player handed to the engine.
    std::unordered_set<AudioItemToken> m_handedOut;
    std::optional<QUuid> m_pendingEntry;
    std::optional<PlayContext> m_playContext;
    std::optional<ActiveItem> m_active;
    double m_lastPosition = 0;
    std::optional<bool> m_reportedPaused;
    std::optional<RadioSource> m_radioSource;
    bool m_noMoreSimilar = false;
    std::optional<std::vector<QUuid>> m_shuffleOrigin;
    std::optional<PendingSeek> m_pendingSeek;
    bool m_swapRunning = false;
    bool m_swapAgain = false;
    int64_t m_planPass = 0;                               // the newest planning pass started
    bool m_planning = false;                              // that pass is still out
    bool m_planAgain = false;                             // refreshed while it was: plan once more after it
    std::vector<Slot> m_plannedSpare;                     // slots an overtaken pass made, for the next pass
    std::optional<AudioItemToken> m_awaitingFirstRequest; // the current item whose first request is awaited
    std::optional<AudioItemToken> m_firstRequestWaived;   // an item waited for too long: what follows goes on
    static constexpr std::chrono::milliseconds firstRequestPatience{2000};
    std::optional<Lyrics> m_lyrics;
    bool m_isLoadingLyrics = false;
    bool m_lyricsUnavailable = false;
    std::optional<ItemID> m_lyricsTrack;
    std::optional<OutputRoute> m_systemRoute;
    std::optional<NowPlayingInfo> m_nowPlaying;
    NowPlayingState m_nowPlayingState = NowPlayingState::stopped;
    // The cover shown in the now-playing information: the artwork and its cached file.
    std::optional<std::pair<Artwork, QUrl>> m_lockScreenArtwork;
    std::optional<Artwork> m_requestedArtwork;
    std::optional<QUuid> m_refillID;
    std::shared_ptr<void> m_routeObserver;
    std::shared_ptr<void> m_sleepObserver;

    // Play-on.
    RemoteTarget m_remoteTarget;
    std::optional<PlayerState> m_remoteState;
    std::vector<RemotePlayerInfo> m_remoteFound;
    std::map<QUuid, bool> m_speakerModes;
    bool m_localNetworkDenied = false;
    std::optional<RemoteServices> m_remoteServices;
    int64_t m_browseRequests = 0;
    std::map<QUuid, int64_t> m_connected;
    std::shared_ptr<AsyncQueue<RemoteJob>> m_remoteCommands;

    // Declared last: cancelled first when the Player goes away.
    std::unique_ptr<CancelSource> m_browse;      // the reader of browse updates
    std::unique_ptr<TaskScope> m_remoteTasks;    // link events, connections, scheduled effects
    std::unique_ptr<CancelSource> m_refresh;     // the planning pass in flight
    std::unique_ptr<CancelSource> m_refill;      // the refill in flight
    std::unique_ptr<CancelSource> m_lyricsFetch; // the lyrics request in flight
    std::unique_ptr<CancelSource> m_coverFetch;  // the cover fetch in flight
    std::optional<OneShot<bool>> m_lastReport;   // done when the last session report made has finished
    TaskScope m_reports;                         // report and outbox-send tasks; never cancelled by shutdown
    TaskScope m_tasks;                           // the long-lived loops, planning and swap passes
};

// The badge of an item a remote player delivers: transcoded when it comes in mp4 and the track is
// stored in another container (or in an unknown one).
std::optional<FormatBadge> remoteFormatBadge(const AudioFormat &delivered, const std::optional<Track> &current);

} // namespace ostrel
