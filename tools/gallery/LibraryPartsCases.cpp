// Gallery cases of the library page parts: the state views (load failure with both texts, waiting,
// plain line), the cover head, both track-row layouts at rest, hovered and with the track menu open,
// the shelves, the result sections and the add-to-playlist sheet. Drawn by the real QML over the
// library actions of a stand-in account (GalleryParts) whose server answers without a socket.
#include "GalleryCases.h"

#include <QString>

namespace ostrel::gallery {

namespace {

QString framed(const QString &body)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    GalleryParts { id: parts }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    %1
})")
        .arg(body);
}

// The rows of one list share one lead, as on every page (an album's numbers, search's covers): the
// first two tracks numbered, the rest, after a gap, with covers.
QString trackRows(const QString &shell, bool openMenu)
{
    return framed(QStringLiteral(R"(Column {
        x: 16; y: 16; width: parent.width - 32
        OstrelEnvironment.shell: OstrelShell.%1
        Repeater {
            model: parts.tracks
            Column {
                required property var modelData
                required property int index
                width: parent.width
                Item { visible: index === 2; width: 1; height: 24 }
                TrackRow {
                    objectName: "row" + index
                    width: parent.width
                    track: modelData
                    lead: index < 2 ? TrackLead.Number : TrackLead.Cover
                    subtitle: modelData.artist
                    showsDuration: true
                    showsGoToAlbum: true
                    titleLineLimit: 1
                    pointerRow: true
                    actions: parts.actions
                    navigator: parts.navigator
                    readonly property var shownIn: Window.window
                    onShownInChanged: if (shownIn && %2 && index === 0) menuButton.openMenu()
                }
            }
        }
    })")
                      .arg(shell, openMenu ? QStringLiteral("true") : QStringLiteral("false")));
}

// The artist page's shelves: artists, albums with their artist, playlists with their length, `width`
// wide ("parent.width" for the whole picture).
QString shelves(const QString &width = QStringLiteral("parent.width"))
{
    return framed(QStringLiteral(R"(Column { y: 16; width: %1; spacing: 24
        ArtistsShelf { width: parent.width; artists: parts.artists; actions: parts.actions; navigator: parts.navigator }
        AlbumsShelf { width: parent.width; albums: parts.albums; showsArtist: true; actions: parts.actions; navigator: parts.navigator }
        PlaylistsShelf { width: parent.width; playlists: parts.playlists; showsLength: true; actions: parts.actions; navigator: parts.navigator } })")
                      .arg(width));
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    cases.push_back({QStringLiteral("library-states"),
                     480,
                     520,
                     {{QStringLiteral("unreachable"),
                       framed(QStringLiteral("LoadFailure { width: parent.width; loadState: \"unreachable\" }"))},
                      {QStringLiteral("failed"),
                       framed(QStringLiteral("LoadFailure { width: parent.width; loadState: \"failed\" }"))},
                      {QStringLiteral("waiting"), framed(QStringLiteral("Waiting { width: parent.width }"))},
                      // The notice leads, as over a page's empty state.
                      {QStringLiteral("plain-line"), framed(QStringLiteral(R"(Column { width: parent.width
        PlainLine { width: parent.width; isNotice: true; text: "Can\u0027t reach your Jellyfin server. Showing what is downloaded." }
        PlainLine { width: parent.width; text: "No albums yet." } })"))}}});
    cases.push_back({QStringLiteral("library-cover-head"),
                     600,
                     560,
                     {{QStringLiteral("stacked"), framed(QStringLiteral(R"(CoverHead {
        y: 24; width: parent.width; title: parts.albums[0].title
        info: Component { Column { property int alignment: Qt.AlignHCenter
            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: parts.albums[0].title; font: OstrelFont.title; color: OstrelColor.ink }
            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: parts.albums[0].artist + " · " + parts.albums[0].year; font: OstrelFont.caption; color: OstrelColor.inkSecondary } } } })"))},
                      {QStringLiteral("beside"), framed(QStringLiteral(R"(CoverHead {
        y: 24; width: parent.width; title: parts.albums[0].title; stackedSide: 118
        info: Component { Column { property int alignment: Qt.AlignLeft
            Text { width: parent.width; text: parts.albums[0].title; font: OstrelFont.title; color: OstrelColor.ink }
            Text { width: parent.width; text: parts.albums[0].artist + " · " + parts.albums[0].year; font: OstrelFont.caption; color: OstrelColor.inkSecondary } } } })"))}}});
    cases.push_back(
        {QStringLiteral("library-track-rows"),
         640,
         480,
         {{QStringLiteral("pointer"), trackRows(QStringLiteral("sidebar"), false)},
          {QStringLiteral("pointer-hover"), trackRows(QStringLiteral("sidebar"), false), QStringLiteral("row1")},
          {QStringLiteral("pointer-menu"), trackRows(QStringLiteral("sidebar"), true)},
          {QStringLiteral("pointer-menu-rtl"), trackRows(QStringLiteral("sidebar"), true), {}, 0, true},
          {QStringLiteral("pointer-hover-rtl"), trackRows(QStringLiteral("sidebar"), false), QStringLiteral("row1"), 0,
           true},
          {QStringLiteral("compact"), trackRows(QStringLiteral("tabs"), false)},
          {QStringLiteral("compact-rtl"), trackRows(QStringLiteral("tabs"), false), {}, 0, true},
          {QStringLiteral("compact-menu"), trackRows(QStringLiteral("tabs"), true)}}});
    cases.push_back(
        {QStringLiteral("library-shelves"),
         640,
         560,
         {{QStringLiteral("shelves"), shelves()},
          // Right to left the shelves start at the right, their captions stand at the right and the fade is at
          // the left.
          {QStringLiteral("shelves-rtl"), shelves(), {}, 0, true},
          // Narrower than their tiles: the last tiles are cut at the trailing edge, the left one right to left.
          {QStringLiteral("narrow"), shelves(QStringLiteral("400"))},
          {QStringLiteral("narrow-rtl"), shelves(QStringLiteral("400")), {}, 0, true}}});
    cases.push_back({QStringLiteral("library-result-sections"),
                     800,
                     900,
                     {{QStringLiteral("rows"), framed(QStringLiteral(R"(ResultSections {
        width: parent.width; OstrelEnvironment.shell: OstrelShell.tabs
        artists: parts.artists; albums: parts.albums; tracks: parts.trackList; playlists: parts.playlists
        actions: parts.actions; navigator: parts.navigator; playingFrom: "Search"; tracksAsTable: true })"))},
                      {QStringLiteral("table"), framed(QStringLiteral(R"(ResultSections {
        width: parent.width; OstrelEnvironment.shell: OstrelShell.sidebar
        artists: parts.artists; albums: parts.albums; tracks: parts.trackList; playlists: parts.playlists
        actions: parts.actions; navigator: parts.navigator; playingFrom: "Search"; tracksAsTable: true })"))}}});
    cases.push_back({QStringLiteral("library-add-to-playlist"),
                     560,
                     640,
                     {{QStringLiteral("sheet"), framed(QStringLiteral(R"(Item { id: host; anchors.fill: parent
        AddToPlaylistSheet {
            request: ({id: "r1", tracks: parts.tracks, title: parts.albums[0].title}); actions: parts.actions
            sheetModel: parts.loadedSheet(parts.tracks, parts.albums[0].title, host, false) } })"))},
                      {QStringLiteral("failed-add"), framed(QStringLiteral(R"(Item { id: host; anchors.fill: parent
        AddToPlaylistSheet {
            request: ({id: "r1", tracks: parts.tracks, title: parts.albums[0].title}); actions: parts.actions
            sheetModel: parts.loadedSheet(parts.tracks, parts.albums[0].title, host, true) } })"))}}});
    return cases;
}

const GalleryCaseSet libraryPartsCases(makeCases);

} // namespace

} // namespace ostrel::gallery
