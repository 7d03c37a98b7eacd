/*
 * Chooses the server for background loads, falling back to the given one when backgroundServer()
 * returns none.
 */
#include "OstrelServer/MusicServer.h"

namespace ostrel {

std::shared_ptr<MusicServer> inBackground(const std::shared_ptr<MusicServer> &server)
{
    if (!server)
        return nullptr;
    std::shared_ptr<MusicServer> background = server->backgroundServer();
    return background ? background : server;
}

} // namespace ostrel
