/*
 * Shares ownership of the player and the server, and closes both task scopes on stop().
 */
#include "Ostrel/watch/NowPlayingFeed.h"

namespace ostrel {

NowPlayingFeed::NowPlayingFeed(std::shared_ptr<Player> player, std::shared_ptr<MusicServer> server)
    : m_player(std::move(player)), m_server(std::move(server))
{}

void NowPlayingFeed::stop()
{
    m_follow.close();
    m_write.close();
}

} // namespace ostrel
