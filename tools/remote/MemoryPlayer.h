#pragma once
// MemoryPlayer: the small in-memory player behind `ostrel-remote serve`. It keeps a queue of tracks and
// the transport values of a PlayerState and applies play-on commands to them; nothing is played. Commands
// that need a music server (playPlaylist, startRadio) are refused.
#include "OstrelCore/link/PlayerCommand.h"
#include "OstrelCore/link/PlayerState.h"

#include <QUuid>

#include <optional>
#include <string>

namespace ostrel::tools {

class MemoryPlayer {
public:
    MemoryPlayer(QUuid deviceID, std::string name);

    // The state after the command, or none when the command is refused.
    std::optional<PlayerState> apply(const PlayerCommand &command);
    PlayerState state() const;
    bool isPlaying() const { return m_state.isPlaying; }

private:
    std::optional<std::size_t> currentIndex() const;
    void setCurrent(std::optional<std::size_t> index);

    PlayerState m_state;
};

} // namespace ostrel::tools
