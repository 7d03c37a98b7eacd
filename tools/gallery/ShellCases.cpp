// Gallery cases of the window shell and the player components: the whole shell at each width (rail
// at 480, sidebar from 800) with the fake player playing, paused and idle; the mini player, toolbar
// player, transport and mode row, the play-on picker and the cover zoom.
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"

namespace ostrel::gallery {

namespace {

// A fake player in `state`, with the given extra attributes.
QString fakePlayer(const QString &state, const QString &attributes = {})
{
    // The fragment's id is player, and the mini player, toolbar and shell texts bind to that name,
    // so it must stay the same and be placed in the same QML item tree as they are. Given
    // attributes replace the volume default and don't add to it: with none the player gets volume
    // 0.6, with "playerName: ..." it gets no volume line at all. A caller that needs both writes
    // the volume again, as playerToolbar does. Both markers are filled in one pass.
    return QStringLiteral("FakePlayerModel { id: player; sample: \"%1\"; %2 }")
        .arg(state, attributes.isEmpty() ? QStringLiteral("volume: 0.6") : attributes);
}

// The gallery's one sample library (GalleryLibrary), read for the shell's sections and albums.
const GalleryLibraryServer &sampleLibrary()
{
    // Handed on by reference, so the counts, the playlists and the albums in one picture are read
    // from the same library object.
    return galleryLibrary();
}

// The shell over the sample library: its sections with the counts the session shows for it, its
// playlists, and its albums on the Albums page.
QString sampleTabs()
{
    // Read once, so the eight numbers below belong to one reading of the library.
    const LibraryCounts counts = sampleLibrary().counts();
    // Each chained arg() fills the lowest marker still left, so the order of the calls below has
    // to follow %1 to %8: a new section in the middle means renumbering the markers and moving its
    // call. The counts stand in quotes and reach the tabs as strings, while the roles are bare QML
    // names, resolved when the shell's text is loaded. The ids "library" and "albums" are the ones
    // shell() selects, so they change together.
    return QStringLiteral(R"([
    {id: "home", title: "Home", symbol: "house", role: OstrelTabRole.main, children: []},
    {id: "library", title: "Library", symbol: "music.note.list", role: OstrelTabRole.main, children: [
        {id: "artists", title: "Artists", symbol: "music.mic", count: "%1"},
        {id: "albums", title: "Albums", symbol: "square.stack", count: "%2"},
        {id: "compilations", title: "Compilations", symbol: "rectangle.stack", count: "%3"},
        {id: "soundtracks", title: "Soundtracks", symbol: "film", count: "%4"},
        {id: "playlists", title: "Playlists", symbol: "music.note.list", count: "%5"},
        {id: "genres", title: "Genres", symbol: "guitars", count: "%6"},
        {id: "folders", title: "Folders", symbol: "folder", count: "%7"},
        {id: "favourites", title: "Favourites", symbol: "heart", count: "%8"}]},
    {id: "search", title: "Search", symbol: "magnifyingglass", role: OstrelTabRole.search, children: []},
    {id: "downloads", title: "Downloads", symbol: "arrow.down.circle", role: OstrelTabRole.foot, children: []},
    {id: "settings", title: "Settings", symbol: "gearshape", role: OstrelTabRole.foot, children: []}
])")
        .arg(counts.artists)
        .arg(counts.albums)
        .arg(counts.compilations)
        .arg(counts.soundtracks)
        .arg(counts.playlists)
        .arg(counts.genres)
        .arg(counts.folders)
        .arg(counts.favourites);
}

// The playlists as the text of a QML array, [{id, name}, ...], in the library's order, to be set
// straight into the shell's playlists property.
QString samplePlaylists()
{
    // One object text per playlist, joined only at the end, so no comma is left over after the
    // last.
    QStringList playlists;
    // The two-argument arg() fills both markers in one pass, so a percent sign in an id can't
    // catch the name. The values go between double quotes as they are: sample ids and names must
    // hold no double quote, backslash or line break, or the whole shell's QML fails to parse.
    for (const Playlist &playlist : sampleLibrary().playlistList())
        playlists << QStringLiteral(R"({id: "%1", name: "%2"})")
                         .arg(QString::fromStdString(playlist.id.rawValue), QString::fromStdString(playlist.name));
    // With no playlists this gives "[]", which is still a valid QML value.
    return QLatin1Char('[') + playlists.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The library's albums in its order, with their artists: [[title, artist], ...].
QString sampleAlbums()
{
    // Pairs by position and not objects: the tiles in shell() read modelData[0] as the title,
    // which is also the tile fill's key, and modelData[1] as the artist.
    QStringList albums;
    // An album without an artist gets an empty string, so the pair keeps its two entries and the
    // tile's second line has a text to bind to. Titles and artists follow the same quoting rule as
    // the playlist names.
    for (const Album &album : sampleLibrary().albumList())
        albums << QStringLiteral(R"(["%1", "%2"])")
                      .arg(QString::fromStdString(album.title), QString::fromStdString(album.artist.value_or("")));
    // An empty library gives "[]": the page then draws no tiles under a heading of "0 albums".
    return QLatin1Char('[') + albums.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The play-on picker open under the toolbar's play-on button.
const QString playOnPicker = QStringLiteral(R"(Rectangle {
        x: parent.width - 400; y: 56; width: 384; height: list.height + 24
        radius: 12; color: "#2b2620"; border.color: OstrelColor.rule
        OstrelPlayOnList {
            id: list
            x: 12; y: 12; width: 360
            deviceName: "This computer"; deviceDetail: "Built-in audio"; isDeviceChosen: true
            players: [{id: "A1", name: "Living room", playing: "Harbour Lights", isChosen: false, speakerMode: undefined},
                      {id: "B2", name: "Kitchen", playing: undefined, isChosen: false, speakerMode: undefined}]
            phase: "players"
        }
    })");

// The whole shell; `tabsAttributes` are extra lines for the OstrelTabs, `extra` items over it.
QString shell(const QString &state, const QString &extra = {}, const QString &tabsAttributes = {})
{
    // The first arg() call fills %1 to %6 in one pass, by number and not by place in the text, and
    // the second puts the album count in the %7 left over; so the inserted pieces must hold no
    // percent sign followed by a digit. Extra items come after the OstrelTabs and so are painted
    // over it. The page fits as many tiles of at least 150 with gaps of 16 as it can: 800 wide
    // gives floor(768 / 166) = 4 columns, each (800 - 48 - 48) / 4 = 176 wide. Math.max keeps one
    // column on a very narrow page.
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    OstrelEnvironment.washPalette: ({colours: ["#c2502e", "#e0a019", "#3f6fd0"], base: "#7a2a1e"})
    OstrelWash { anchors.fill: parent; palette: parent.OstrelEnvironment.washPalette }
    %1
    OstrelTabs {
        anchors.fill: parent
        tabs: %2
        selection: "library"
        selectedChild: "albums"
        hasSearch: true
        playlists: %3
        playlistsHeading: "playlists"
        %5
        page: Component {
            Item {
                id: albumsPage
                property var tabId
                readonly property int columns: Math.max(1, Math.floor((width - 48 + 16) / 166))
                readonly property real tile: (width - 48 - 16 * (columns - 1)) / columns
                clip: true
                OstrelPageChrome.title: "Albums"
                OstrelPageChrome.actions: Component { OstrelSymbol { symbol: "ellipsis" } }
                Column {
                    id: head
                    x: 24; y: OstrelEnvironment.safeInsets.top + 16
                    spacing: 2
                    Text { text: "Albums"; font: OstrelFont.pageTitle; color: OstrelColor.ink }
                    Text { text: "%7 albums"; font: OstrelFont.subheadline; color: OstrelColor.inkSecondary }
                }
                Flow {
                    x: 24; y: head.y + head.height + 24
                    width: parent.width - 48
                    spacing: 16
                    Repeater {
                        model: %6
                        Column {
                            required property var modelData
                            width: albumsPage.tile
                            spacing: 2
                            OstrelTileFill { width: parent.width; height: width; radius: 8; key: modelData[0] }
                            Item { width: 1; height: 6 }
                            Text {
                                width: parent.width; text: modelData[0]; elide: Text.ElideRight
                                font: OstrelFont.captionStrong; color: OstrelColor.ink
                            }
                            Text {
                                width: parent.width; text: modelData[1]; elide: Text.ElideRight
                                font: OstrelFont.caption; color: OstrelColor.inkSecondary
                            }
                        }
                    }
                }
            }
        }
        toolbar: Component {
            OstrelPlayerToolbar {
                property bool isWide
                hasSidebar: isWide
                hasTrack: player.hasTrack; artwork: player.artwork; title: player.title; detail: player.detail
                playerName: player.playerName; isPlaying: player.isPlaying; isBuffering: player.isBuffering
                isShuffled: player.isShuffled; repeatSymbol: player.repeatSymbol; isRepeating: player.isRepeating
                isFavourite: player.isFavourite; duration: player.duration
                volume: isWide ? player.volume : undefined
                position: () => player.position()
                playOn: Component { OstrelMiniButton { symbol: "airplayaudio"; label: "Play on" } }
            }
        }
    }
    %4
})")
        .arg(fakePlayer(state), sampleTabs(), samplePlaylists(), extra, tabsAttributes, sampleAlbums())
        .arg(sampleLibrary().albumList().size());
}

// The states each shell width shows. The list is built anew for each call, so a caller may add to
// its own without changing the other widths. No width is passed in: the shell fills its parent, so
// the case's window size decides the layout.
std::vector<GalleryState> shellStates()
{
    // Each word is used twice, as the state's name and as the fake player's sample, so a renamed
    // state may keep its sample but a new sample must be one that FakePlayerModel knows.
    return {{QStringLiteral("playing"), shell(QStringLiteral("playing"))},
            {QStringLiteral("paused"), shell(QStringLiteral("paused"))},
            {QStringLiteral("idle"), shell(QStringLiteral("idle"))}};
}

// The width is the player's own and not the window's, so wide and compact players share one case
// of 980 by 80. At 960 the player leaves 10 on both sides, at 700 it leaves 270 free on the right;
// its height of 56 at y 12 leaves 12 above and below.
QString miniPlayer(const QString &state, int width, const QString &attributes = {})
{
    // The player's values are bindings, so a title or isBuffering that an attribute sets in
    // Component.onCompleted still reaches the mini player. The fragment goes in first as %1 and
    // the width then takes %2, so the attributes must not contain a marker of their own.
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    %1
    OstrelMiniPlayer {
        x: 10; y: 12; width: %2; height: 56
        artwork: player.artwork; title: player.title; artist: player.artist; playerName: player.playerName
        isPlaying: player.isPlaying; isBuffering: player.isBuffering; isShuffled: player.isShuffled
        repeatSymbol: player.repeatSymbol; isRepeating: player.isRepeating; volume: player.volume
        more: Component { OstrelSymbol { symbol: "ellipsis"; size: 20 } }
        playOn: Component { OstrelMiniButton { symbol: "airplayaudio"; label: "Play on" } }
    }
})")
        .arg(fakePlayer(state, attributes))
        .arg(width);
}

// The sidebar flag also decides the volume: without a sidebar the toolbar gets undefined in its
// place. Right to left is set here inside the QML through LayoutMirroring, unlike the shell and
// mini player cases, which use the flag at the end of their state.
QString playerToolbar(const QString &state, int width, bool sidebar, bool rightToLeft = false)
{
    // The marker %3 stands twice and one arg() call fills both places. The calls go by number, so
    // %4 is filled last although it comes first in the text. The volume is written out among the
    // attributes because any attributes replace fakePlayer's default. The toolbar has no x or
    // anchors, so an 800 wide one starts at the window's left edge in the mirrored pictures too:
    // mirroring turns anchors and positioners, not plain coordinates.
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    LayoutMirroring.enabled: %4
    LayoutMirroring.childrenInherit: true
    %1
    Rectangle { anchors.fill: parent; color: OstrelColor.scrim }
    OstrelPlayerToolbar {
        width: %2
        hasSidebar: %3
        hasTrack: player.hasTrack; artwork: player.artwork; title: player.title; detail: player.detail
        playerName: player.playerName; isPlaying: player.isPlaying; isShuffled: player.isShuffled
        repeatSymbol: player.repeatSymbol; isRepeating: player.isRepeating; isFavourite: player.isFavourite
        duration: player.duration; volume: %3 ? player.volume : undefined
        position: () => player.position()
        playOn: Component { OstrelMiniButton { symbol: "airplayaudio"; label: "Play on" } }
    }
})")
        .arg(fakePlayer(state, QStringLiteral("volume: 0.6; isFavourite: true; isShuffled: true")))
        .arg(width)
        .arg(sidebar ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(rightToLeft ? QStringLiteral("true") : QStringLiteral("false"));
}

// Unlike the players in playOnPicker, the first one here is chosen, which is why playOn() takes
// the mark off this computer in the "players" phase.
const QString samplePlayers = QStringLiteral(R"([
    {id: "A1", name: "Living room", playing: "Harbour Lights", isChosen: true, speakerMode: false},
    {id: "B2", name: "Kitchen", playing: undefined, isChosen: false, speakerMode: undefined}])");

// The phase goes to the list as it is, so it must be a word OstrelPlayOnList knows; the AirPlay
// flag is independent of it, which lets "players" be drawn with and without that entry.
QString playOn(const QString &phase, bool airPlay)
{
    // The same two players are handed over in each phase, so what differs between the pictures
    // comes from the phase and the flags. The booleans go in as bare words and the phase in
    // quotes; a quoted "false" would be a string and not a boolean.
    return QStringLiteral(R"(OstrelPlayOnList {
    x: 20; y: 10; width: 360
    deviceName: "This computer"; deviceDetail: "Built-in audio"
    isDeviceChosen: %1
    players: %2
    phase: "%3"
    showsAirPlay: %4
})")
        .arg(phase == QLatin1String("players") ? QStringLiteral("false") : QStringLiteral("true"), samplePlayers, phase,
             airPlay ? QStringLiteral("true") : QStringLiteral("false"));
}

// Both pictures come from the same text and differ only in isPresented, so the cover and the page
// under it stay comparable.
QString coverZoom(bool presented)
{
    // The display frame is in fixed window coordinates made for the 1100 wide case: 330 + 440
    // leaves 330 on the right, so it is centred. If the case's width changes, the frame's x has to
    // change with it.
    return QStringLiteral(R"(OstrelCoverZoom {
    anchors.fill: parent
    isPresented: %1
    displayFrame: Qt.rect(330, 8, 440, 44)
    cover: Component {
        Rectangle {
            color: "#2a2430"
            OstrelPlayerColumn {
                anchors.fill: parent; anchors.margins: 24
                Item { height: 40 }
                OstrelCover { artwork: ({item: "album-1", tag: "t"}); title: "Low Tide" }
                Text { text: "Harbour Lights"; font: OstrelFont.title; color: OstrelColor.ink; horizontalAlignment: Text.AlignHCenter }
                OstrelTransport { isPlaying: true }
            }
        }
    }
    Rectangle { anchors.fill: parent; color: "#3a3026"
        Text { x: 20; y: 80; text: "Library page under the cover"; color: OstrelColor.ink; font: OstrelFont.title } }
})")
        .arg(presented ? QStringLiteral("true") : QStringLiteral("false"));
}

// One picture holds the variants side by side: transport playing and buffering, mode buttons lit
// and unlit, a player name reachable and not. The right-to-left state uses the same text.
QString transportAndModes()
{
    // The column is 440 wide at x 20, which leaves 20 on each side of the case's 480. Anything
    // that changes its height also changes the bottom margin that the case's height of 291 is
    // measured for.
    return QStringLiteral(R"(Column {
    x: 20; y: 20; width: 440; spacing: 24
    OstrelTransport { anchors.horizontalCenter: parent.horizontalCenter; isPlaying: true }
    OstrelTransport { anchors.horizontalCenter: parent.horizontalCenter; isPlaying: false; isBuffering: true }
    OstrelModeRow {
        width: parent.width
        leading: [ OstrelModeButton { symbol: "shuffle"; label: "Shuffle"; isLit: true },
                   OstrelModeButton { symbol: "repeat"; label: "Repeat" } ]
        center: OstrelPlayerNameLine { name: "Living room" }
        trailing: [ OstrelModeButton { symbol: "quote.bubble"; label: "Lyrics"; isLit: true },
                    OstrelModeButton { symbol: "list.bullet"; label: "Queue" } ]
    }
    OstrelPlayerNameLine { width: parent.width; name: "Kitchen"; isReachable: false }
})");
}

// Builds the full list on each call from the library and the string constants above, and keeps
// nothing between calls.
std::vector<GalleryCase> shellCases()
{
    // The entries are filled by position: name, width, height, states for a case, and name, QML
    // text for a state. The right-to-left flag is a state's fifth value, so the {} and 0 before it
    // are needed just to reach it.
    return {
        {QStringLiteral("shell-480"), 480, 600, shellStates()},
        {QStringLiteral("shell-800"), 800, 600, shellStates()},
        {QStringLiteral("shell-1100"), 1100, 700,
         [] {
             // A lambda called on the spot, because the list needs a finished value here and this
             // width adds three states to the common ones.
             auto states = shellStates();
             // The picker is placed from the right edge: at this width x is 1100 - 400 = 700, and
             // its 384 end at 1084, 16 short of the edge.
             states.push_back({QStringLiteral("play-on-open"), shell(QStringLiteral("playing"), playOnPicker)});
             // The empty second argument means no items over the shell; it is there so that the
             // third can be given. The text's own quotes are part of the QML line, which is set
             // inside the OstrelTabs.
             states.push_back({QStringLiteral("search-text"),
                               shell(QStringLiteral("paused"), {}, QStringLiteral("searchText: \"harbour\""))});
             // Right to left: the sidebar at the right with its counts whole, the page left of it.
             states.push_back({QStringLiteral("playing-rtl"), shell(QStringLiteral("playing")), {}, 0, true});
             // The states stay in the order they were added: playing, paused, idle, then the three
             // of this width.
             return states;
         }()},
        {QStringLiteral("shell-1600"), 1600, 800, shellStates()},
        {QStringLiteral("mini-player"),
         980,
         80,
         {{QStringLiteral("wide-playing"), miniPlayer(QStringLiteral("playing"), 960)},
          {QStringLiteral("wide-paused"), miniPlayer(QStringLiteral("paused"), 960)},
          {QStringLiteral("compact"), miniPlayer(QStringLiteral("playing"), 700)},
          {QStringLiteral("long-title"),
           miniPlayer(QStringLiteral("playing"), 960,
                      // The sample state sets the title, so the long one comes after it.
                      QStringLiteral("volume: 0.3; Component.onCompleted: title = \"The Longest Night of the Year "
                                     "(Live at the Harbour Hall, Second Set, Remastered)\""))},
          // Compact, a long title at rest ends in an ellipsis.
          {QStringLiteral("compact-long-title"),
           miniPlayer(QStringLiteral("playing"), 700,
                      QStringLiteral("Component.onCompleted: title = \"The Longest Night of the Year "
                                     "(Live at the Harbour Hall, Second Set, Remastered)\""))},
          // Right to left the transport stands at the right and keeps its direction.
          {QStringLiteral("wide-rtl"), miniPlayer(QStringLiteral("playing"), 960), {}, 0, true},
          {QStringLiteral("buffering"),
           miniPlayer(QStringLiteral("playing"), 700, QStringLiteral("Component.onCompleted: isBuffering = true"))},
          {QStringLiteral("remote-no-volume"),
           miniPlayer(QStringLiteral("playing"), 700,
                      QStringLiteral("playerName: \"Living room\"; isShuffled: true; isRepeating: true"))},
          // Right to left the lines stand at the cover's side, the device line's parts in mirrored order;
          // a title at rest is cut at its left end.
          {QStringLiteral("remote-rtl"),
           miniPlayer(QStringLiteral("playing"), 700, QStringLiteral("playerName: \"Living room\"")),
           {},
           0,
           true},
          {QStringLiteral("compact-long-title-rtl"),
           miniPlayer(QStringLiteral("playing"), 700,
                      QStringLiteral("Component.onCompleted: title = \"The Longest Night of the Year "
                                     "(Live at the Harbour Hall, Second Set, Remastered)\"")),
           {},
           0,
           true}}},
        {QStringLiteral("player-toolbar"),
         1000,
         60,
         {{QStringLiteral("centred"), playerToolbar(QStringLiteral("playing"), 1000, false)},
          {QStringLiteral("narrow"), playerToolbar(QStringLiteral("paused"), 800, true)},
          {QStringLiteral("narrowest"), playerToolbar(QStringLiteral("playing"), 480, false)},
          {QStringLiteral("rtl"), playerToolbar(QStringLiteral("playing"), 1000, false, true)},
          {QStringLiteral("narrow-rtl"), playerToolbar(QStringLiteral("paused"), 800, true, true)},
          {QStringLiteral("idle"), playerToolbar(QStringLiteral("idle"), 1000, false)}}},
        // 291 high: the ink keeps 20 from the top and bottom edges, as the glyphs do from the sides.
        {QStringLiteral("transport"),
         480,
         291,
         {{QStringLiteral("all"), transportAndModes()}, {QStringLiteral("all-rtl"), transportAndModes(), {}, 0, true}}},
        {QStringLiteral("play-on"),
         400,
         320,
         {{QStringLiteral("players"), playOn(QStringLiteral("players"), false)},
          {QStringLiteral("players-airplay"), playOn(QStringLiteral("players"), true)},
          {QStringLiteral("searching"), playOn(QStringLiteral("searching"), false)},
          {QStringLiteral("none"), playOn(QStringLiteral("none"), true)},
          {QStringLiteral("denied"), playOn(QStringLiteral("localNetworkDenied"), false)}}},
        {QStringLiteral("cover-zoom"),
         1100,
         700,
         {{QStringLiteral("presented"), coverZoom(true)}, {QStringLiteral("dismissed"), coverZoom(false)}}},
    };
}

// Takes the function and not its result. Nothing else here uses the object by name: constructing
// it at program start is its whole purpose, so it must not be removed as unused. It stays below
// playOnPicker and samplePlayers, since globals of one file are set up in the order they are
// written and shellCases() reads both strings.
const GalleryCaseSet shellSet{shellCases};

} // namespace

} // namespace ostrel::gallery
