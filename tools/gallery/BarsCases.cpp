// Gallery cases of the session's player parts drawn by their real QML over models set by hand: the
// mini player bar and the toolbar player bar (playing, paused, buffering, on another player), the
// "Play on" chooser in each phase, the queue page with autoplay, and the lyrics page timed and plain.
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"
#include "GallerySample.h"

namespace ostrel::gallery {

namespace {

QString fake(const QString &state, const QString &attributes)
{
    return QStringLiteral("FakePlayerModel { id: player; sample: \"%1\"; %2 }").arg(state, attributes);
}

const QString playing = QStringLiteral("playing");
const QString paused = QStringLiteral("paused");
const QString buffering = QStringLiteral("volume: 0.6; Component.onCompleted: isBuffering = true");
const QString remote = QStringLiteral("playerName: \"Kitchen\"");

QString miniBar(const QString &state, const QString &attributes)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    %1
    MiniPlayerBar { x: 10; y: 12; width: 960; player: player }
})")
        .arg(fake(state, attributes));
}

QString toolbarBar(const QString &state, const QString &attributes)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    %1
    Rectangle { anchors.fill: parent; color: OstrelColor.scrim }
    PlayerToolbarBar { width: 1100; isWide: true; player: player }
})")
        .arg(fake(state, attributes));
}

// The chooser over a hand-set model; `searchEnded` pictures the phase after the search has run (the
// chooser starts a fresh search when it shows, so the search ends once it is shown).
QString chooser(const QString &model, bool searchEnded = false)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    PlayOnContent {
        id: content
        model: PlayOnModel {
            deviceName: "studio-desktop"
            deviceDetail: "Speakers"
            %1
        }
        Component.onCompleted: if (%2) content.model.searchEnded = true
    }
})")
        .arg(model, searchEnded ? QStringLiteral("true") : QStringLiteral("false"));
}

// The library's newest album, played from its first track (the stand-in player model plays it too).
std::vector<Track> playingAlbum()
{
    return galleryLibrary().albumTracksOf(galleryLibrary().albumList().front().id);
}

QString players()
{
    const Track track = playingAlbum().front();
    return QStringLiteral(R"(isDeviceChosen: false
            players: [{id: "k", name: "Kitchen", playing: %1, isChosen: true,
                       speakerMode: true},
                      {id: "s", name: "Study", isChosen: false}])")
        .arg(qmlText(track.title() + " · " + track.artist().value_or("")));
}

// `notice`: the save's notice over the list ("" for none).
QString queuePage(const QString &model, const QString &notice = {})
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#1c1c1e" }
    QueueView {
        anchors.fill: parent
        saveNotice: "%2"
        model: QueueListModel {
            %1
        }
    }
})")
        .arg(model, notice);
}

// Up next: the album's next tracks (its longest title among them, one without an artist line);
// autoplay: tracks of two other artists.
QString queueWithAutoplay()
{
    const std::vector<Track> album = playingAlbum();
    Track plain = album.at(7);
    plain.setArtist(std::nullopt);
    const GalleryLibraryServer &library = galleryLibrary();
    return QStringLiteral(R"(current: (%1)
            upcoming: %2
            autoplayActive: true
            autoplay: %3)")
        .arg(qmlTrack(album.front()), qmlTracks({album.at(1), album.at(6), plain}),
             qmlTracks({library.trackTitled("Northern Road"), library.trackTitled("Glass Harbour")}));
}

QString queueNothingUpNext()
{
    return QStringLiteral("current: (%1)").arg(qmlTrack(playingAlbum().front()));
}

QString lyricsPage(const QString &model)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "#1c1c1e" }
    LyricsView {
        anchors.fill: parent
        OstrelEnvironment.scheme: OstrelScheme.dark
        model: LyricsModel {
            %1
        }
    }
})")
        .arg(model);
}

// The library's timed lyrics, 14 seconds into the track, and its plain ones.
QString timedLyrics()
{
    return QStringLiteral("positionSeconds: 14\n            entries: %1")
        .arg(qmlLyrics(galleryLibrary().lyricsOf(galleryLibrary().trackTitled("Harbour Lights").id()).value()));
}

QString plainLyrics()
{
    return QStringLiteral("entries: %1")
        .arg(qmlLyrics(galleryLibrary().lyricsOf(galleryLibrary().trackTitled("Northern Road").id()).value()));
}

std::vector<GalleryCase> barsCases()
{
    return {
        {QStringLiteral("bars-mini"),
         980,
         80,
         {{QStringLiteral("playing"), miniBar(playing, QStringLiteral("volume: 0.6"))},
          {QStringLiteral("paused"), miniBar(paused, QStringLiteral("volume: 0.6"))},
          {QStringLiteral("buffering"), miniBar(playing, buffering)},
          {QStringLiteral("remote"), miniBar(playing, remote)}}},
        {QStringLiteral("bars-toolbar"),
         1100,
         60,
         {{QStringLiteral("playing"), toolbarBar(playing, QStringLiteral("volume: 0.6; isFavourite: true"))},
          {QStringLiteral("paused"), toolbarBar(paused, QStringLiteral("volume: 0.6"))},
          {QStringLiteral("buffering"), toolbarBar(playing, buffering)},
          {QStringLiteral("remote"), toolbarBar(playing, remote)}}},
        {QStringLiteral("play-on-chooser"),
         340,
         300,
         {{QStringLiteral("searching"), chooser({})},
          {QStringLiteral("players"), chooser(players())},
          {QStringLiteral("none"), chooser({}, true)},
          {QStringLiteral("avahi-unusable"), chooser(QStringLiteral("discoveryRefused: true"))}}},
        {QStringLiteral("queue-page"),
         420,
         560,
         {{QStringLiteral("autoplay"), queuePage(queueWithAutoplay())},
          // Right to left: the covers at the right, the times and the "…" at the left.
          {QStringLiteral("autoplay-rtl"), queuePage(queueWithAutoplay()), {}, 0, true},
          {QStringLiteral("nothing-up-next"), queuePage(queueNothingUpNext())},
          {QStringLiteral("save-notice"),
           queuePage(queueWithAutoplay(), QStringLiteral("Can't reach your Jellyfin server."))}}},
        {QStringLiteral("lyrics-page"),
         420,
         360,
         {{QStringLiteral("timed"), lyricsPage(timedLyrics())},
          {QStringLiteral("plain"), lyricsPage(plainLyrics())},
          {QStringLiteral("none"), lyricsPage({})}}},
    };
}

const GalleryCaseSet barsSet{barsCases};

} // namespace

} // namespace ostrel::gallery
