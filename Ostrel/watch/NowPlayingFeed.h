#pragma once
// NowPlayingFeed: a feed of the now-playing state to a companion device, following the player and
// writing what it sees. AppModel keeps a slot for one beside each account's services and stops it
// first when the account's services are torn down; this computer has no companion to feed, so the
// application never makes one. Main thread.
#include "OstrelPlatform/async/TaskScope.h"

#include <memory>

namespace ostrel {

class MusicServer;
class Player;

class NowPlayingFeed {
public:
    NowPlayingFeed(std::shared_ptr<Player> player, std::shared_ptr<MusicServer> server);

    // Cancels the follow and write tasks; nothing more is written.
    void stop();

private:
    std::shared_ptr<Player> m_player;
    std::shared_ptr<MusicServer> m_server;
    TaskScope m_follow;
    TaskScope m_write;
};

} // namespace ostrel
