// Gallery cases of the session's player parts drawn by their real QML over models set by hand: the
// mini player bar and the toolbar player bar (playing, paused, buffering, on another player), the
// "Play on" chooser in each phase, the queue page with autoplay, and the lyrics page timed and plain.
#include "GalleryCases.h"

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

const QString players = QStringLiteral(R"(isDeviceChosen: false
            players: [{id: "k", name: "Kitchen", playing: "Harbour Lights · The Tidewater Band", isChosen: true,
                       speakerMode: true},
                      {id: "s", name: "Study", isChosen: false}])");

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

const QString queueWithAutoplay =
    QStringLiteral(R"(current: ({id: "c", title: "Harbour Lights", artist: "The Tidewater Band", duration: 241})
            upcoming: [{id: "u1", title: "Salt and Cedar", artist: "The Tidewater Band", duration: 198},
                       {id: "u2", title: "The Longest Night of the Year, Live at the Harbour Hall, Second Set",
                        artist: "The Tidewater Band", duration: 432
},
                       {id: "u3", title: "Low Tide", duration: 187}]
            autoplayActive: true
            autoplay: [{id: "a1", title: "Northern Road", artist: "Marit Lund", duration: 223},
                       {id: "a2", title: "Glass Harbour", artist: "The Quiet Fleet", duration: 265}])");

const QString queueNothingUpNext =
    QStringLiteral(R"(current: ({id: "c", title: "Harbour Lights", artist: "The Tidewater Band", duration: 241}))");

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

const QString timedLyrics = QStringLiteral(R"(positionSeconds: 14
            entries: [{text: "The lamps are lit along the quay", start: 4},
                      {text: "The boats come slowly in", start: 9},
                      {text: "And every light is someone's way", start: 13},
                      {text: "Back home across the wind", start: 18},
                      {text: "", start: 23},
                      {text: "Harbour lights, harbour lights", start: 26}])");

const QString plainLyrics = QStringLiteral(R"(entries: [{text: "The lamps are lit along the quay"},
                      {text: "The boats come slowly in"},
                      {text: "And every light is someone's way"}])");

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
          {QStringLiteral("players"), chooser(players)},
          {QStringLiteral("none"), chooser({}, true)},
          {QStringLiteral("avahi-unusable"), chooser(QStringLiteral("discoveryRefused: true"))}}},
        {QStringLiteral("queue-page"),
         420,
         560,
         {{QStringLiteral("autoplay"), queuePage(queueWithAutoplay)},
          {QStringLiteral("nothing-up-next"), queuePage(queueNothingUpNext)},
          {QStringLiteral("save-notice"),
           queuePage(queueWithAutoplay, QStringLiteral("Can't reach your Jellyfin server."))}}},
        {QStringLiteral("lyrics-page"),
         420,
         360,
         {{QStringLiteral("timed"), lyricsPage(timedLyrics)},
          {QStringLiteral("plain"), lyricsPage(plainLyrics)},
          {QStringLiteral("none"), lyricsPage({})}}},
    };
}

const GalleryCaseSet barsSet{barsCases};

} // namespace

} // namespace ostrel::gallery
