#pragma once
// PagesRig (QML singleton PagesRig of Ostrel.Screens.Test): a signed-in session (no player) over a
// scripted server that answers a small library at once (two albums, the artist ABBA with its tracks),
// for the library pages' Quick Tests.
// reset(withCompilations) makes a new session over a fresh script; calls(prefix) counts the server's
// calls that start with prefix.
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
// moc reads this file as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryContext.h"
#include "tests/support/ScriptedMusicServer.h"
#endif

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace ostrel::test {

inline Album pagesAlbum(const char *raw, const char *title, const char *artist, int64_t year)
{
    Album made;
    made.id = ItemID::jellyfin(raw);
    made.title = title;
    made.artist = artist;
    made.year = year;
    return made;
}

inline Track pagesTrack(const char *raw, std::optional<double> seconds)
{
    Track made;
    made.setID(ItemID::jellyfin(raw));
    made.setTitle(raw);
    made.setDuration(seconds);
    return made;
}

class PagesRig : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session NOTIFY sessionChanged)

public:
    PagesRig() { reset(false); }

    SessionModel *session() { return m_session.get(); }

    Q_INVOKABLE void reset(bool withCompilations)
    {
        m_session.reset();
        m_server = std::make_shared<ScriptedMusicServer>();
        const std::vector<Album> byName{pagesAlbum("a1", "Arrival", "ABBA", 1976),
                                        pagesAlbum("b1", "Blue", "Joni", 1971)};
        const std::vector<Album> compilations{pagesAlbum("v1", "Hits", "Various Artists", 1990)};
        // With compilations the list by name holds one among the other albums, as a server's does; the
        // albums page pins it first.
        m_server->answer("albums name",
                         withCompilations ? std::vector<Album>{byName[0], byName[1], compilations[0]} : byName);
        m_server->answer("albums year", std::vector<Album>{byName[0], byName[1]});
        m_server->answer("albums name compilations", withCompilations ? compilations : std::vector<Album>{});
        Artist abba;
        abba.id = ItemID::jellyfin("abba");
        abba.name = "ABBA";
        m_server->answer("albumArtists", std::vector<Artist>{abba});
        // ABBA's own album "Arrival" (two tracks) and the compilation "Hits" it takes part in (one).
        ArtistTracks abbaTracks;
        abbaTracks.albums = {ArtistAlbum{byName[0], false, 2}, ArtistAlbum{compilations[0], true, 12}};
        for (const auto &[raw, album] : {std::pair{"at1", "a1"}, std::pair{"at2", "a1"}, std::pair{"vt1", "v1"}}) {
            Track track = pagesTrack(raw, 180);
            track.setAlbumID(ItemID::jellyfin(album));
            abbaTracks.tracks.push_back(track);
        }
        m_server->answer("artistTracks abba", abbaTracks);
        LibraryCounts counts;
        counts.artists = 1;
        counts.albums = 2;
        counts.compilations = withCompilations ? 1 : 0;
        m_server->answer("libraryCounts", counts);
        Favourites favourites;
        favourites.tracks = {pagesTrack("f1", 200), pagesTrack("f2", 100), pagesTrack("f3", std::nullopt)};
        m_server->answer("favouriteItems", favourites);
        m_server->answer("genres", std::vector<Genre>{Genre{ItemID::jellyfin("g1"), "Jazz", 3, {}}});
        m_server->answer("playlists", std::vector<Playlist>{});

        SessionModel::Setup setup;
        setup.server = m_server;
        setup.defaults = m_defaults;
        setup.account.userName = "ada";
        setup.remoteSettings = &m_remote;
        setup.artworkCache = &m_artwork;
        setup.library = LibraryContext::make(
            {.server = m_server, .player = {}, .downloads = nullptr, .watch = nullptr, .onServerError = {}});
        m_session = std::make_unique<SessionModel>(std::move(setup));
        emit sessionChanged();
    }

    Q_INVOKABLE int calls(const QString &prefix) const
    {
        return static_cast<int>(m_server->callCountWithPrefix(prefix.toStdString()));
    }

signals:
    void sessionChanged();

private:
    QTemporaryDir m_folder;
    ArtworkDiskCache m_artwork{ArtworkDiskCache::Setup{.directory = m_folder.path(),
                                                       .loader = nullptr,
                                                       .maxDiskBytes = ArtworkDiskCache::defaultMaxDiskBytes,
                                                       .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> m_defaults = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel m_remote{m_defaults};
    std::shared_ptr<ScriptedMusicServer> m_server;
    std::unique_ptr<SessionModel> m_session;
};

} // namespace ostrel::test
