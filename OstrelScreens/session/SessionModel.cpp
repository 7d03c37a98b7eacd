#include "OstrelScreens/session/SessionModel.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/history/ListeningHistoryStore.h"

namespace ostrel {

SessionModel::SessionModel(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_artwork(ArtworkImages::Setup{.server = m_setup.server, .disk = m_setup.artworkCache})
{}

SessionModel::~SessionModel() = default;

void SessionModel::signOut()
{
    if (m_setup.signOut)
        m_setup.signOut();
}

void SessionModel::tearDown()
{
    m_nowPlaying.close();
}

} // namespace ostrel
