/*
 * Applies play-on commands to one PlayerState, m_state, which holds both the queue and the
 * transport values. apply() looks up the current entry, lets one branch change m_state, raises the
 * queue revision if that branch returned true, and hands back a freshly stamped copy. The current
 * entry is kept as a token rather than an index, so it stays right when entries before it come or
 * go; currentIndex() and setCurrent() translate between the two. A branch that replaces the queue
 * must do so before it calls setCurrent(), which reads the token from the queue.
 */
#include "tools/remote/MemoryPlayer.h"

#include "OstrelCore/link/RemoteTiming.h"

#include <algorithm>

namespace ostrel::tools {

namespace {
std::vector<RemoteEntry> entriesOf(const std::vector<Track> &tracks)
{
    std::vector<RemoteEntry> entries;
    // Each entry gets a fresh token, so a track that is queued twice can still be skipped to,
    // moved or removed as two separate entries.
    for (const Track &track : tracks)
        entries.push_back(RemoteEntry{QUuid::createUuid(), track});
    return entries;
}
} // namespace

MemoryPlayer::MemoryPlayer(QUuid deviceID, std::string name)
{
    m_state.version = remoteProtocolVersion;
    m_state.deviceID = deviceID;
    // The queue must hold a value from here on, even an empty one: the other methods dereference
    // it without a check.
    m_state.queue = std::vector<RemoteEntry>{};
    m_state.playerName = std::move(name);
    m_state.sentAt = Date::now();
    m_state.elapsedAt = m_state.sentAt;
}

PlayerState MemoryPlayer::state() const
{
    PlayerState state = m_state;
    // Only the copy is stamped, so sentAt tells when this answer was made while elapsedAt keeps
    // the moment at which elapsed was set.
    state.sentAt = Date::now();
    return state;
}

std::optional<std::size_t> MemoryPlayer::currentIndex() const
{
    const auto &queue = *m_state.queue;
    // An unset currentToken equals no entry's token, so having no current entry ends in nullopt
    // just as an empty queue does.
    const auto found = std::find_if(queue.begin(), queue.end(),
                                    [this](const RemoteEntry &entry) { return entry.token == m_state.currentToken; });
    if (found == queue.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - queue.begin());
}

// Makes the entry at index current and starts it from zero. No index, or one past the end, leaves
// no current entry: in a queue of 3, index 3 resets the token. Callers rely on this and pass
// *index + 1 without checking it.
void MemoryPlayer::setCurrent(std::optional<std::size_t> index)
{
    const auto &queue = *m_state.queue;
    if (index && *index < queue.size())
        m_state.currentToken = queue[*index].token;
    else
        m_state.currentToken.reset();
    m_state.elapsed = 0;
    m_state.elapsedAt = Date::now();
}

std::optional<PlayerState> MemoryPlayer::apply(const PlayerCommand &command)
{
    using Action = PlayerCommand::Action;
    auto &queue = *m_state.queue;
    // Taken before the command changes anything, so it describes the old queue; a branch that
    // needs the position after erasing entries has to ask again.
    const auto index = currentIndex();
    // The result says whether the queue was touched and decides about the revision below. Actions
    // without a branch of their own change nothing and give false.
    const bool changesQueue = std::visit(
        [&](const auto &action) -> bool {
            using T = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<T, Action::SetPlaying>) {
                m_state.isPlaying = action._0 && m_state.currentToken.has_value();
            } else if constexpr (std::is_same_v<T, Action::Next>) {
                setCurrent(index ? std::optional(*index + 1) : std::nullopt);
            } else if constexpr (std::is_same_v<T, Action::Previous>) {
                // On the first entry this sets the same index again, which restarts it at zero;
                // without a current entry it stays that way.
                setCurrent(index && *index > 0 ? std::optional(*index - 1) : index);
            } else if constexpr (std::is_same_v<T, Action::SetFavourite>) {
                m_state.isFavourite = action._0;
            } else if constexpr (std::is_same_v<T, Action::SetShuffle>) {
                m_state.shuffle = action._0;
            } else if constexpr (std::is_same_v<T, Action::SetRepeat>) {
                m_state.repeatMode = action._0;
            } else if constexpr (std::is_same_v<T, Action::SkipTo>) {
                const auto found = std::find_if(queue.begin(), queue.end(),
                                                [&](const RemoteEntry &entry) { return entry.token == action.token; });
                // An unknown token leaves the current entry and its elapsed time as they are.
                if (found != queue.end())
                    setCurrent(static_cast<std::size_t>(found - queue.begin()));
            } else if constexpr (std::is_same_v<T, Action::Seek>) {
                m_state.elapsed = std::max(0.0, action.to);
                m_state.elapsedAt = Date::now();
            } else if constexpr (std::is_same_v<T, Action::Play>) {
                queue = entriesOf(action.tracks);
                m_state.context = action.context;
                m_state.shuffle = action.shuffled;
                // A negative start index counts as 0, while one beyond the new queue leaves
                // nothing current, and the next line then keeps isPlaying false.
                setCurrent(static_cast<std::size_t>(std::max<int64_t>(action.startIndex, 0)));
                m_state.isPlaying = m_state.currentToken.has_value();
                return true;
            } else if constexpr (std::is_same_v<T, Action::PlayNext>) {
                // Behind the current entry, or at the end when there is none: with index 1 in a
                // queue of 4 the new entries start at position 2.
                const auto at = index ? *index + 1 : queue.size();
                const auto added = entriesOf(action._0);
                queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
                return true;
            } else if constexpr (std::is_same_v<T, Action::AddToQueue>) {
                const auto added = entriesOf(action._0);
                queue.insert(queue.end(), added.begin(), added.end());
                return true;
            } else if constexpr (std::is_same_v<T, Action::Remove>) {
                std::erase_if(queue, [&](const RemoteEntry &entry) {
                    const bool named =
                        std::find(action.tokens.begin(), action.tokens.end(), entry.token) != action.tokens.end();
                    // The current entry stays even if it is named, so currentToken goes on naming
                    // an entry of the queue.
                    return named && entry.token != m_state.currentToken;
                });
                return true;
            } else if constexpr (std::is_same_v<T, Action::ClearUpcoming>) {
                // Keeps everything up to and including the current entry: index 1 leaves 2
                // entries. Without a current entry the queue stays whole.
                if (index)
                    queue.resize(*index + 1);
                return true;
            } else if constexpr (std::is_same_v<T, Action::TakeOver>) {
                queue = action._0.entries;
                m_state.context = action._0.context;
                m_state.shuffle = action._0.shuffle;
                m_state.repeatMode = action._0.repeatMode;
                setCurrent(action._0.currentIndex ? std::optional(static_cast<std::size_t>(*action._0.currentIndex))
                                                  : std::nullopt);
                // Has to follow setCurrent(), which sets elapsed to 0 and would wipe out the
                // position taken over.
                m_state.elapsed = action._0.position;
                m_state.isPlaying = action._0.isPlaying && m_state.currentToken.has_value();
                return true;
            } else if constexpr (std::is_same_v<T, Action::HandBack>) {
                queue.clear();
                setCurrent(std::nullopt);
                m_state.isPlaying = false;
                return true;
            } else if constexpr (std::is_same_v<T, Action::SetSpeakerMode>) {
                m_state.speakerMode = action._0;
            } else if constexpr (std::is_same_v<T, Action::Move>) {
                // Upcoming entries only, in queue order, after `after` or right after the current one.
                std::vector<RemoteEntry> moved;
                // Collects the entries while erasing them, so they keep their queue order whatever
                // the order of the tokens. With queue A B C D, current A and tokens D, B, this
                // leaves A C and moved holds B D; without `after` the result is A B D C.
                std::erase_if(queue, [&](const RemoteEntry &entry) {
                    const bool named =
                        std::find(action.tokens.begin(), action.tokens.end(), entry.token) != action.tokens.end();
                    if (named && entry.token != m_state.currentToken)
                        moved.push_back(entry);
                    return named && entry.token != m_state.currentToken;
                });
                auto at = queue.end();
                if (action.after)
                    at = std::find_if(queue.begin(), queue.end(),
                                      [&](const RemoteEntry &entry) { return entry.token == *action.after; });
                if (at == queue.end()) {
                    // Looked up anew because the erasing may have shifted the current entry, which
                    // makes `index` stale.
                    const auto current = currentIndex();
                    at = current ? queue.begin() + static_cast<std::ptrdiff_t>(*current) : queue.end();
                }
                // Steps past the entry found, since insert() puts elements before its iterator.
                // The end is left alone, so with no anchor and no current entry the moved ones are
                // appended.
                if (at != queue.end())
                    ++at;
                queue.insert(at, moved.begin(), moved.end());
                return true;
            }
            return false;
        },
        command.action.value);
    // These two kinds have no branch above, so a refusal leaves the state and its revision
    // untouched.
    if (command.action.kind() == Action::Kind::playPlaylist || command.action.kind() == Action::Kind::startRadio)
        return std::nullopt;
    if (changesQueue)
        ++m_state.queueRevision;
    // Catches a Next past the last entry, which clears the token without touching isPlaying.
    if (!m_state.currentToken)
        m_state.isPlaying = false;
    return state();
}

} // namespace ostrel::tools
