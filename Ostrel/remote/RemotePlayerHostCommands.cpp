// RemotePlayerHost's command execution: every command a controller sends runs through the command layer
// that automation uses, and is answered with the state after it.
#include "Ostrel/commands/PlaybackCommands.h"
#include "Ostrel/remote/RemotePlayerHost.h"
#include "OstrelCore/link/RemoteTiming.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelServer/MusicServer.h"

#include <QRandomGenerator>

#include <algorithm>

namespace ostrel {

namespace {

// Whether the Player's current entry is one of the handed entries: a hand-over that this device could
// not play (nothing playable, superseded by a newer one) leaves another entry current, or none.
bool playsHandedQueue(const Player *player, const QueueHandoff &handoff)
{
    // A Player without a current entry plays nothing, so the hand-over counts as refused.
    const std::optional<QueueEntry> current = player ? player->currentEntry() : std::nullopt;
    if (!current)
        return false;
    // One match is enough, wherever it stands: with tokens A, B and C handed over and B current,
    // the answer is true. An empty hand-over matches nothing and is refused.
    return std::any_of(handoff.entries.begin(), handoff.entries.end(),
                       [&](const RemoteEntry &entry) { return entry.token == current->id; });
}

} // namespace

std::string_view RemotePlayerHost::describe(const PlayerCommand::Action &action)
{
    // The variant's index picks the name, so caseNames must list the names in the order of the
    // variant's alternatives.
    return PlayerCommand::Action::caseNames[action.value.index()];
}

QCoro::Task<std::optional<PlayerState>> RemotePlayerHost::execute(PlayerCommand command)
{
    // m_settings turns null when the settings model is destroyed, which refuses just like a
    // switched-off player. The version must be equal: a newer controller is refused as well as an
    // older one.
    if (m_stopped || !m_settings || !m_settings->available() || command.version != remoteProtocolVersion)
        co_return std::nullopt;
    // The host can be destroyed while the action runs, so the guard is asked before the host is
    // used again after the await.
    OwnerGuard guard(this, m_tasks.token());
    const PlayerCommand::Action::Kind kind = command.action.kind();
    // Kind and name are read now because the action is moved into runAction() further down.
    const std::string name(describe(command.action));
    // The controller takes the queue back from this answer: it holds the queue as it was.
    std::optional<PlayerState> handedBack;
    if (kind == PlayerCommand::Action::Kind::handBack)
        handedBack = makeState(true);
    // A copy, because runAction() moves the entries on to the command layer while the check after
    // it still needs their tokens.
    std::optional<QueueHandoff> handoff;
    if (const auto *takeOver = std::get_if<PlayerCommand::Action::TakeOver>(&command.action.value))
        handoff = takeOver->_0;
    try {
        // Cancellation ends without a state. Another exception is logged and execution goes on, so
        // a failed next still answers with the Player's current state, and a failed hand-over is
        // judged by what is playing.
        co_await runAction(std::move(command.action));
    } catch (const CancellationError &) {
        co_return std::nullopt;
    } catch (const std::exception &error) {
        if (!guard.isAlive())
            co_return std::nullopt;
        log::debug("player", std::string("a command failed: ") + error.what());
    }
    if (!guard.isAlive())
        co_return std::nullopt;
    log::debug("player", "ran " + name);
    if (handedBack)
        co_return handedBack;
    if (handoff && !playsHandedQueue(m_player, *handoff)) {
        // Answered with no state, the controller counts the hand-over as not delivered and plays on.
        log::debug("player", "the handed queue is not playing here: refused");
        co_return std::nullopt;
    }
    co_return makeState(true);
}

// The action is taken by value so that its payload lives in this coroutine's frame while the
// command runs. No case here touches a member of the host after its await, which leaves the check
// for a destroyed host to execute().
QCoro::Task<void> RemotePlayerHost::runAction(PlayerCommand::Action action)
{
    using Action = PlayerCommand::Action;
    PlaybackCommands &commands = *m_commands;
    switch (action.kind()) {
    case Action::Kind::setPlaying:
        co_await commands.setPlaying(std::get<Action::SetPlaying>(action.value)._0);
        break;
    case Action::Kind::next:
        co_await commands.next();
        break;
    case Action::Kind::previous:
        co_await commands.previous();
        break;
    case Action::Kind::setFavourite:
        co_await commands.setFavourite(std::get<Action::SetFavourite>(action.value)._0);
        break;
    case Action::Kind::setShuffle:
        co_await commands.setShuffle(std::get<Action::SetShuffle>(action.value)._0);
        break;
    case Action::Kind::setRepeat:
        co_await commands.setRepeat(std::get<Action::SetRepeat>(action.value)._0);
        break;
    case Action::Kind::playPlaylist:
        co_await playPlaylist(std::move(std::get<Action::PlayPlaylist>(action.value)));
        break;
    case Action::Kind::skipTo:
        co_await commands.skipTo(std::get<Action::SkipTo>(action.value).token);
        break;
    case Action::Kind::seek:
        co_await commands.seek(std::get<Action::Seek>(action.value).to);
        break;
    case Action::Kind::play: {
        auto &play = std::get<Action::Play>(action.value);
        co_await commands.play(std::move(play.tracks), std::move(play.context), play.shuffled, play.startIndex);
        break;
    }
    case Action::Kind::playNext:
        co_await commands.playNext(std::move(std::get<Action::PlayNext>(action.value)._0));
        break;
    case Action::Kind::addToQueue:
        co_await commands.addToQueue(std::move(std::get<Action::AddToQueue>(action.value)._0));
        break;
    case Action::Kind::move: {
        auto &move = std::get<Action::Move>(action.value);
        co_await commands.move(std::move(move.tokens), move.after);
        break;
    }
    case Action::Kind::remove:
        co_await commands.remove(std::move(std::get<Action::Remove>(action.value).tokens));
        break;
    case Action::Kind::clearUpcoming:
        co_await commands.clearUpcoming();
        break;
    case Action::Kind::startRadio: {
        auto &radio = std::get<Action::StartRadio>(action.value);
        co_await commands.startRadio(std::move(radio._0), std::move(radio.context));
        break;
    }
    case Action::Kind::takeOver:
        co_await commands.takeOver(std::move(std::get<Action::TakeOver>(action.value)._0));
        break;
    case Action::Kind::handBack:
        co_await commands.handBack();
        break;
    // Nothing to run: the state that execute() sends afterwards is the whole answer.
    case Action::Kind::askForState:
        break;
    case Action::Kind::setSpeakerMode:
        co_await commands.setSpeakerMode(std::get<Action::SetSpeakerMode>(action.value)._0);
        break;
    }
}

QCoro::Task<void> RemotePlayerHost::playPlaylist(PlayerCommand::Action::PlayPlaylist playlist)
{
    OwnerGuard guard(this, m_tasks.token());
    // A server error ends the action here; it is not the account's concern (nobody is signed out).
    const std::vector<PlaylistEntry> entries = co_await m_server->playlistEntries(playlist.id, m_tasks.token());
    // Ends the action if the host went away during the request, before m_commands is used.
    guard.check();
    std::vector<Track> tracks;
    tracks.reserve(entries.size());
    for (const auto &entry : entries)
        tracks.push_back(entry.track);
    int64_t startIndex = 0;
    const auto named = playlist.startAt
                           ? std::find_if(tracks.begin(), tracks.end(),
                                          [&](const Track &track) { return track.id() == *playlist.startAt; })
                           : tracks.end();
    // A named track wins over shuffling, and its first occurrence counts: tracks X, Y, Z, Y with
    // startAt Y start at 1. A startAt that is not in the playlist is treated as if none was sent:
    // a random start when shuffled, else 0. bounded() excludes its limit, so 40 tracks give 0 to
    // 39; the minimum limit of 1 covers an empty playlist, which gets here before the test below.
    if (named != tracks.end())
        startIndex = named - tracks.begin();
    else if (playlist.shuffled)
        startIndex = QRandomGenerator::system()->bounded(std::max<qint64>(qint64(tracks.size()), 1));
    // An empty playlist starts nothing, and the controller is answered with the state as it is.
    if (tracks.empty())
        co_return;
    // Id and name come from the command, so the context needs no further request to the server.
    Playlist subject;
    subject.id = playlist.id;
    subject.name = playlist.name;
    co_await m_commands->play(std::move(tracks), PlayContext::playlist(subject), playlist.shuffled, startIndex);
}

} // namespace ostrel
