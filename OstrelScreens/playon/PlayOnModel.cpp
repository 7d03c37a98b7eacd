/*
 * Drives the device chooser: opening it arms a search alarm and starts browsing, and phase()
 * derives what to show from the list, the refusal flag and the ended flag. The base model holds
 * the state and the alarm and calls the browsing hooks from setActive(). The session model fills
 * that state from the Player in refresh() and turns each choice into a task. Its m_browsing flag
 * pairs each beginBrowsing() with one endBrowsing() while the Player lives, whether the chooser is
 * closed or destroyed.
 */
#include "OstrelScreens/playon/PlayOnModel.h"

#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"

#include <atomic>

namespace ostrel {

namespace {

// Shared by all models in the process and not owned, so a test's clock must outlive its use here.
std::atomic<const Clock *> playOnTestClock{nullptr};

const Clock &searchClock()
{
    // Built on first use and kept until the process ends, so the returned reference stays valid.
    static const SteadyClock steady;
    const Clock *clock = playOnTestClock.load();
    return clock != nullptr ? *clock : steady;
}

} // namespace

PlayOnModel::PlayOnModel(QObject *parent) : QObject(parent) {}

PlayOnModel::~PlayOnModel() = default;

void PlayOnModel::setClockForTesting(const Clock *clock)
{
    playOnTestClock.store(clock);
}

void PlayOnModel::setActive(bool active)
{
    // A repeated true neither restarts the search nor asks for browsing twice.
    if (active == m_active)
        return;
    m_active = active;
    // Dropped in both directions: closing needs no alarm, and reopening must not keep the one from
    // the opening before.
    m_searchAlarm.reset();
    if (active) {
        // Every opening searches afresh.
        assign(m_searchEnded, false);
        // One clock serves both the reading and the alarm, since the deadline means something only
        // on the clock it was computed from: opened at 10 s, the search ends at 15 s.
        const Clock &clock = searchClock();
        QPointer<PlayOnModel> self(this);
        m_searchAlarm = clock.armAlarm(clock.now() + std::chrono::duration_cast<Clock::Duration>(searchTime), [self] {
            if (self)
                self->endSearch();
        });
        browsingStarted();
    } else {
        browsingEnded();
    }
    emit activeChanged();
}

// The m_active check keeps a late alarm from marking a closed chooser's search as ended.
void PlayOnModel::endSearch()
{
    if (m_active)
        assign(m_searchEnded, true);
}

// The order of the tests is the priority. One listed player gives "players" even when discovery is
// refused and the search has ended; with an empty list, a refusal outranks the ended search. All
// three inputs are written through assign(), whose changed signal also announces the phase.
QString PlayOnModel::phase() const
{
    if (!m_players.isEmpty())
        return QStringLiteral("players");
    if (m_refused)
        return QStringLiteral("localNetworkDenied");
    if (m_searchEnded)
        return QStringLiteral("none");
    return QStringLiteral("searching");
}

void PlayOnModel::record(const QString &call)
{
    m_calls.append(call);
    emit callsChanged();
}

// --- over the Player ---

struct SessionPlayOnModel::Tasks {
    // Kept behind a pointer, so the header needs only a forward declaration and not TaskScope.h.
    TaskScope scope;
};

SessionPlayOnModel::SessionPlayOnModel(Player *player, RemoteSettingsModel *settings, QObject *parent)
    : PlayOnModel(parent), m_player(player), m_settings(settings), m_tasks(std::make_unique<Tasks>())
{
    if (player) {
        for (auto signal : {&Player::remoteChanged, &Player::remoteTargetChanged, &Player::systemRouteChanged,
                            &Player::currentIndexChanged, &Player::queueRevisionChanged})
            connect(player, signal, this, &SessionPlayOnModel::refresh);
    }
    if (settings)
        connect(settings, &RemoteSettingsModel::changed, this, &SessionPlayOnModel::refresh);
    refresh();
}

// Done here because a virtual call from the base destructor would no longer reach this class's
// browsingEnded().
SessionPlayOnModel::~SessionPlayOnModel()
{
    // A chooser that goes away while shown gives its browse request back.
    if (m_browsing && m_player)
        m_player->endBrowsing();
}

// Title T and artist A give "T · A", T alone gives "T", and without a title the line is empty even
// if an artist is known.
QString SessionPlayOnModel::playingLine(const std::optional<QString> &title, const std::optional<QString> &artist)
{
    if (!title)
        return {};
    if (!artist || artist->isEmpty())
        return *title;
    return *title + QStringLiteral(" · ") + *artist;
}

void SessionPlayOnModel::refresh()
{
    // The name comes from the settings, so it is updated even when the Player is gone; the
    // remaining values then keep their last state.
    if (m_settings)
        setDeviceName(m_settings->playerName());
    Player *player = m_player.data();
    if (!player)
        return;
    const bool remote = player->isRemote();
    setDeviceDetail(QString::fromStdString(OutputRoute::displayTitle(player->systemRoute(), remote)));
    // A target without a player ID means this computer, so its own row is the chosen one.
    const auto chosen = player->remoteTarget().place.playerID();
    setDeviceChosen(!chosen.has_value());
    std::optional<QString> title;
    std::optional<QString> artist;
    if (const auto track = player->currentTrack()) {
        title = QString::fromStdString(track->title());
        if (track->artist())
            artist = QString::fromStdString(*track->artist());
    }
    QVariantList rows;
    for (const auto &info : player->remotePlayers()) {
        const bool isChosen = chosen && *chosen == info.deviceID;
        QVariantMap row;
        row.insert(QStringLiteral("id"), info.deviceID.toString(QUuid::WithoutBraces));
        row.insert(QStringLiteral("name"), QString::fromStdString(info.name));
        row.insert(QStringLiteral("isChosen"), isChosen);
        // The track belongs to the chosen target, so the other rows get an empty line, which the
        // next step turns into undefined.
        const QString line = isChosen ? playingLine(title, artist) : QString();
        row.insert(QStringLiteral("playing"), line.isEmpty() ? QVariant() : QVariant(line));
        row.insert(QStringLiteral("speakerMode"),
                   isChosen && info.speakerMode ? QVariant(*info.speakerMode) : QVariant());
        rows.append(row);
    }
    // The list is built in full and then compared as a whole, so a refresh that finds the same
    // rows does not announce them.
    setPlayers(rows);
    setDiscoveryRefused(player->localNetworkDenied());
    setChoosing(player->isRemotePending());
    const auto face = OutputRoute::symbolName(player->systemRoute(), remote);
    setSymbol(QString::fromStdString(face.name));
    setLit(face.isActive);
}

void SessionPlayOnModel::browsingStarted()
{
    // Without a Player the flag stays false, so the matching browsingEnded() has nothing to give
    // back.
    if (!m_player || m_browsing)
        return;
    m_browsing = true;
    m_player->beginBrowsing();
    refresh();
}

void SessionPlayOnModel::browsingEnded()
{
    if (!m_browsing)
        return;
    // Cleared even if the Player is gone, so the destructor does not end the same request again.
    m_browsing = false;
    if (m_player)
        m_player->endBrowsing();
    refresh();
}

void SessionPlayOnModel::chooseDevice()
{
    // The scope takes the task and the call returns at once; the new target appears when the
    // Player's signals reach refresh().
    if (m_player)
        m_tasks->scope.start(m_player->choose(RemoteChoice::thisDevice()));
}

void SessionPlayOnModel::choose(const QString &id)
{
    // Text that is not a UUID parses to a null one, and the choice is then ignored.
    const QUuid device(id);
    if (m_player && !device.isNull())
        m_tasks->scope.start(m_player->choose(RemoteChoice::player(device)));
}

void SessionPlayOnModel::setSpeakerMode(const QString &id, bool on)
{
    const QUuid device(id);
    if (m_player && !device.isNull())
        m_tasks->scope.start(m_player->setSpeakerMode(on, device));
}

} // namespace ostrel
