// Gallery cases of the track table, the column browser, the brand mark and the launch splash.
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"
#include "GallerySample.h"

#include <QStringList>

#include <map>

namespace ostrel::gallery {

namespace {

// The library's two-disc album, in the tracks' JSON form, and its discs; and two albums of one
// artist, for the table's album blocks.
const Album &discsAlbum()
{
    return galleryLibrary().albumTitled("Low Tide");
}
const Album &otherAlbum()
{
    return galleryLibrary().albumTitled("Saltwater Radio");
}

QString tracks()
{
    const std::vector<Track> onAlbum = galleryLibrary().albumTracksOf(discsAlbum().id);
    std::map<int64_t, std::pair<int, double>> discs; // disc: first index, time
    for (std::size_t i = 0; i < onAlbum.size(); ++i) {
        auto &[first, seconds] = discs.try_emplace(onAlbum[i].discNumber().value_or(1), int(i), 0.0).first->second;
        seconds += onAlbum[i].duration().value_or(0);
    }
    QStringList groups;
    for (auto disc = discs.begin(); disc != discs.end(); ++disc) {
        const auto next = std::next(disc);
        groups << QStringLiteral("{disc: %1, tracks: sampleTracks.slice(%2, %3), duration: %4}")
                      .arg(disc->first)
                      .arg(disc->second.first)
                      .arg(next == discs.end() ? int(onAlbum.size()) : next->second.first)
                      .arg(disc->second.second);
    }
    std::vector<Track> blockTracks = galleryLibrary().albumTracksOf(otherAlbum().id);
    for (const Track &track : onAlbum)
        blockTracks.push_back(track);
    const QString format = QStringLiteral("{codec: \"flac\", bitDepth: 24, sampleRate: 96000, isLossless: true}");
    return QStringLiteral(R"(
    readonly property var sampleTracks: %1.map(track => Object.assign(track, {format: %3}))
    readonly property var blockTracks: %2.map(track => Object.assign(track, {format: %3}))
    readonly property var sampleDiscs: [%4])")
        .arg(qmlTracks(onAlbum, true), qmlTracks(blockTracks, true), format, groups.join(QStringLiteral(", ")));
}

// The id of the album's track `index` (the playing row).
QString trackID(std::size_t index)
{
    return QString::fromStdString(galleryLibrary().albumTracksOf(discsAlbum().id).at(index).id().rawValue);
}

// `rows`: the tracks' property (sampleTracks or blockTracks).
QString table(
    const QString &attributes, const QString &afterwards = {},
    const QString &columns = QStringLiteral(R"(["number", "title", "artist", "album", "time", "format", "favourite"])"),
    const QString &rows = QStringLiteral("sampleTracks"))
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    %1
    OstrelTrackTable {
        id: table
        anchors.fill: parent
        tracks: parent.%5
        defaultColumns: %4
        %2
        Component.onCompleted: { trackTableModel.applyNow(); %3 }
    }
})")
        .arg(tracks(), attributes, afterwards, columns, rows);
}

// The library's genres, its artists of the chosen genre and the chosen artist's albums.
QString browser()
{
    const GalleryLibraryServer &library = galleryLibrary();
    const std::string genre = "Jazz";
    const Artist &artist = library.artistNamed("Ines Okafor Quartet");
    QStringList genres;
    for (const Genre &each : library.genreList())
        genres << QStringLiteral("{id: %1, title: %2, mark: \"%3\"}")
                      .arg(qmlText(each.id.rawValue), qmlText(each.name))
                      .arg(each.albumCount.value_or(0));
    QStringList artists;
    for (const Artist &each : library.artistList())
        if (each.genre == genre)
            artists << QStringLiteral("{id: %1, title: %2, detail: %3}")
                           .arg(qmlText(each.id.rawValue), qmlText(each.name),
                                qmlText(countText(library.albumCountOf(each.name), "album").toStdString()));
    QStringList albums;
    for (const Album &each : library.albumList())
        if (each.artist == artist.name)
            albums << QStringLiteral("{id: %1, title: %2}").arg(qmlText(each.id.rawValue), qmlText(each.title));
    return QStringLiteral(R"(OstrelColumnBrowser {
    width: 700
    storedHeight: 260
    maxHeight: 400
    columns: [
        {title: "Genre", allTitle: "All Genres", pinned: [{id: "f", title: "Favourites"}],
         items: [%1], selection: %2},
        {title: "Artist", allTitle: "All Artists", pinned: [], items: [%3], selection: %4},
        {title: "Album", allTitle: "All Albums", pinned: [], items: [%5], selection: null}]
})")
        .arg(genres.join(QStringLiteral(", ")), qmlText("genre-" + genre), artists.join(QStringLiteral(", ")),
             qmlText(artist.id.rawValue), albums.join(QStringLiteral(", ")));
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
           table(QStringLiteral("sections: parent.sampleDiscs; playingID: \"%1\"").arg(trackID(2)),
                 QStringLiteral("trackTableModel.click(2, 0); trackTableModel.click(3, Qt.ControlModifier); "
                                "trackTableModel.hoverRow = 5;"))},
          // Right to left: the disc headings' titles at the right, their song counts at the left.
          {QStringLiteral("discs-rtl"), table(QStringLiteral("sections: parent.sampleDiscs")), {}, 0, true},
          // The playing row's note, the hovered row's play glyph, "…" and heart mirrored with their columns.
          {QStringLiteral("discs-selected-playing-rtl"),
           table(QStringLiteral("sections: parent.sampleDiscs; playingID: \"%1\"").arg(trackID(2)),
                 QStringLiteral("trackTableModel.click(2, 0); trackTableModel.click(3, Qt.ControlModifier); "
                                "trackTableModel.hoverRow = 5;")),
           {},
           0,
           true},
          {QStringLiteral("sorted-by-time"), table(QStringLiteral("playingID: \"%1\"").arg(trackID(4)),
                                                   QStringLiteral("trackTableModel.sortBy(\"time\"); "
                                                                  "trackTableModel.sortBy(\"time\");"))},
          // Right to left the sort arrow follows the title at its left: a word column's title keeps its
          // cells' right edge, a figure column's arrow stands at the column's left edge.
          {QStringLiteral("sorted-by-time-rtl"),
           table(QStringLiteral("playingID: \"%1\"").arg(trackID(4)),
                 QStringLiteral("trackTableModel.sortBy(\"time\"); trackTableModel.sortBy(\"time\");")),
           {},
           0,
           true},
          {QStringLiteral("sorted-by-title-rtl"),
           table({}, QStringLiteral("trackTableModel.sortBy(\"title\");")),
           {},
           0,
           true},
          {QStringLiteral("blocks"),
           table(QStringLiteral(R"(gutter: 164
        blocks: [{id: "b1", count: %1, revision: "1", accessorySize: 120}, {id: "b2", count: %2, revision: "1", accessorySize: 120}]
        blockHeading: Component { Text { leftPadding: 172; verticalAlignment: Text.AlignVCenter
            text: parent.blockIndex === 0 ? %3 : %4
            font: OstrelFont.headline; color: OstrelColor.ink } }
        blockAccessory: Component { Rectangle { radius: 6
            gradient: Gradient { GradientStop { position: 0; color: "#3f6fd0" } GradientStop { position: 1; color: "#19150e" } } } })")
                     .arg(galleryLibrary().albumTracksOf(otherAlbum().id).size())
                     .arg(galleryLibrary().albumTracksOf(discsAlbum().id).size())
                     .arg(qmlText(otherAlbum().title + " · " + std::to_string(otherAlbum().year.value_or(0))),
                          qmlText(discsAlbum().title + " · " + std::to_string(discsAlbum().year.value_or(0)))),
                 {}, QStringLiteral(R"(["number", "title", "artist", "album", "time", "format", "favourite"])"),
                 QStringLiteral("blockTracks"))}}},
        // Narrow: the long titles take the room the short artist names leave.
        {QStringLiteral("track-table-narrow"),
         480,
         300,
         {{QStringLiteral("long-titles"),
           table({}, {}, QStringLiteral(R"(["number", "title", "artist", "time", "favourite"])"))},
          // Right to left the word cells stand at their columns' right and a text that does not fit is cut
          // at its left end; the figures stand at the left, under their titles.
          {QStringLiteral("long-titles-rtl"),
           table({}, {}, QStringLiteral(R"(["number", "title", "artist", "time", "favourite"])")),
           {},
           0,
           true},
          {QStringLiteral("artist-album"),
           table({}, {}, QStringLiteral(R"(["number", "title", "artist", "album", "year", "time"])"))},
          {QStringLiteral("artist-album-rtl"),
           table({}, {}, QStringLiteral(R"(["number", "title", "artist", "album", "year", "time"])")),
           {},
           0,
           true}}},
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
