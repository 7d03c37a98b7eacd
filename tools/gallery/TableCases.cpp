// Gallery cases of the track table, the column browser, the brand mark and the launch splash.
#include "GalleryCases.h"

namespace ostrel::gallery {

namespace {

// Twelve tracks in two discs, in the tracks' JSON form, and the discs.
const QString tracks = QStringLiteral(R"(
    readonly property var sampleTracks: {
        const titles = ["So What", "Freddie Freeloader", "Blue in Green", "All Blues", "Flamenco Sketches",
                        "On Green Dolphin Street", "Fran-Dance", "Stella by Starlight", "Love for Sale",
                        "Some Day My Prince Will Come", "Teo", "Pfrancing"];
        return titles.map((title, i) => ({
            id: {kind: "jellyfin", rawValue: "t" + i}, title: title, artist: "Miles Davis",
            albumTitle: i < 6 ? "Kind of Blue" : "Someday", duration: 180 + 37 * i, indexNumber: i % 6 + 1,
            year: 1959 + (i >> 2), playCount: i % 3, isFavourite: i % 4 === 1,
            format: {codec: "flac", bitDepth: 24, sampleRate: 96000, isLossless: true}}));
    }
    readonly property var sampleDiscs: [
        {disc: 1, tracks: sampleTracks.slice(0, 6), duration: 2400},
        {disc: 2, tracks: sampleTracks.slice(6), duration: 2700}])");

QString table(
    const QString &attributes, const QString &afterwards = {},
    const QString &columns = QStringLiteral(R"(["number", "title", "artist", "album", "time", "format", "favourite"])"))
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    %1
    OstrelTrackTable {
        id: table
        anchors.fill: parent
        tracks: parent.sampleTracks
        defaultColumns: %4
        %2
        Component.onCompleted: { trackTableModel.applyNow(); %3 }
    }
})")
        .arg(tracks, attributes, afterwards, columns);
}

QString browser()
{
    return QStringLiteral(R"(OstrelColumnBrowser {
    width: 700
    storedHeight: 260
    maxHeight: 400
    columns: [
        {title: "Genre", allTitle: "All Genres", pinned: [{id: "f", title: "Favourites"}],
         items: [{id: "a", title: "Ambient"}, {id: "b", title: "Blues", mark: "24"}, {id: "j", title: "Jazz", mark: "310", detail: "41 hr"}],
         selection: "j"},
        {title: "Artist", allTitle: "All Artists", pinned: [],
         items: [{id: "m", title: "Miles Davis", detail: "12 albums"}, {id: "n", title: "Nina Simone"}], selection: "m"},
        {title: "Album", allTitle: "All Albums", pinned: [], items: [{id: "k", title: "Kind of Blue"}], selection: null}]
})");
}

const QString markPalette = QStringLiteral("Pavrin.paletteFor(OstrelEnvironment.scheme === OstrelScheme.dark)");

// The scheme's marks stand on their palette's ground, as on the sign-in screen and the launch splash; the
// white silhouette on the window's dark.
QString marks(const QString &poses)
{
    return QStringLiteral(R"(Row {
    padding: 12; spacing: 12
    Rectangle {
        width: shown.width; height: shown.height
        color: Pavrin.ground(%2)
        Row {
            id: shown
            Repeater {
                model: %1
                PavrinMark { required property var modelData; width: 124; height: 124; pose: modelData; palette: %2 }
            }
        }
    }
    PavrinMark { width: 124; height: 124; pose: Pavrin.stillPose; palette: "silhouette" }
})")
        .arg(poses, markPalette);
}

// One frame of the launch: the ground and the mark as the splash draws them at launch time t.
QString splashFrame(const QString &frameCall, bool flies)
{
    return QStringLiteral(R"(Item {
    id: splash
    anchors.fill: parent
    readonly property var frame: %1
    readonly property real side: 184 * frame.scale
    readonly property point target: Qt.point(60 + 62, 40 + 62)
    readonly property point centre: Qt.point(width / 2, height / 2)
    readonly property point at: %2 ? Qt.point(centre.x + frame.move * (target.x - centre.x),
                                             centre.y + frame.move * (target.y - centre.y)) : centre
    readonly property real shownSide: %2 ? (184 + (124 - 184) * frame.move) * frame.scale : side
    Rectangle { anchors.fill: parent; color: Pavrin.ground(%3); opacity: splash.frame.groundOpacity }
    PavrinMark { x: splash.at.x - splash.shownSide; y: splash.at.y - splash.shownSide
                 width: 2 * splash.shownSide; height: 2 * splash.shownSide; bleed: splash.shownSide / 2
                 pose: splash.frame.pose; palette: %3; opacity: splash.frame.markOpacity }
})")
        .arg(frameCall, flies ? QStringLiteral("true") : QStringLiteral("false"), markPalette);
}

std::vector<GalleryCase> tableCases()
{
    return {
        // Wide enough for the default columns and a title column that shows whole titles.
        {QStringLiteral("track-table"),
         960,
         420,
         {{QStringLiteral("discs-selected-playing"),
           table(QStringLiteral("sections: parent.sampleDiscs; playingID: \"t2\""),
                 QStringLiteral("trackTableModel.click(2, 0); trackTableModel.click(3, Qt.ControlModifier); "
                                "trackTableModel.hoverRow = 5;"))},
          {QStringLiteral("sorted-by-time"),
           table(QStringLiteral("playingID: \"t4\""), QStringLiteral("trackTableModel.sortBy(\"time\"); "
                                                                     "trackTableModel.sortBy(\"time\");"))},
          {QStringLiteral("blocks"), table(QStringLiteral(R"(gutter: 164
        blocks: [{id: "kob", count: 3, revision: "1", accessorySize: 120}, {id: "sd", count: 4, revision: "1", accessorySize: 120}]
        blockHeading: Component { Text { leftPadding: 172; verticalAlignment: Text.AlignVCenter
            text: parent.blockIndex === 0 ? "Kind of Blue · 1959" : "Someday My Prince Will Come · 1961"
            font: OstrelFont.headline; color: OstrelColor.ink } }
        blockAccessory: Component { Rectangle { radius: 6
            gradient: Gradient { GradientStop { position: 0; color: "#3f6fd0" } GradientStop { position: 1; color: "#19150e" } } } })"))}}},
        // Narrow: the long titles take the room the short artist names leave.
        {QStringLiteral("track-table-narrow"),
         480,
         300,
         {{QStringLiteral("long-titles"),
           table({}, {}, QStringLiteral(R"(["number", "title", "artist", "time", "favourite"])"))}}},
        {QStringLiteral("column-browser"), 700, 280, {{QStringLiteral("three-columns"), browser()}}},
        {QStringLiteral("brand-mark"),
         600,
         150,
         {{QStringLiteral("at-rest"), marks(QStringLiteral("[Pavrin.stillPose]"))},
          {QStringLiteral("mid-motion"), marks(QStringLiteral("[Pavrin.launchPose(0.25), Pavrin.launchPose(0.6), "
                                                              "Pavrin.settlePose(Pavrin.steadySpin, 1.5)]"))}}},
        {QStringLiteral("launch-splash"),
         480,
         320,
         {{QStringLiteral("landing-0.1s"),
           splashFrame(QStringLiteral("Pavrin.launchFrame(0.1, undefined, \"rebah\")"), false)},
          {QStringLiteral("spinning-1.0s"),
           splashFrame(QStringLiteral("Pavrin.launchFrame(1.0, undefined, \"rebah\")"), false)},
          {QStringLiteral("lying-down"),
           splashFrame(QStringLiteral("Pavrin.launchFrame(1.05, 0.8, \"rebah\")"), false)},
          {QStringLiteral("flying-to-sign-in"),
           splashFrame(QStringLiteral("Pavrin.launchFrame(1.0, 0.8, \"pindah\")"), true)},
          {QStringLiteral("reduced-motion"),
           splashFrame(QStringLiteral("Pavrin.reducedFrame(0.5, undefined, false)"), false)}}},
    };
}

const GalleryCaseSet tableCaseSet{tableCases};

} // namespace

} // namespace ostrel::gallery
