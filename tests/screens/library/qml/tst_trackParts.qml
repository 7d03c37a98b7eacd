import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// Track rows, the track menu, the context track table and the add-to-playlist sheet over a session's
// library actions whose Jellyfin client answers from a script.
TestCase {
    id: test
    name: "TrackParts"
    when: windowShown
    visible: true
    width: 900
    height: 700

    function track(raw, extra) {
        return Object.assign({id: {kind: "jellyfin", rawValue: raw}, title: "Song " + raw}, extra ?? {});
    }

    Component {
        id: rigMaker
        PartsRig {}
    }
    Component {
        id: menuMaker
        TrackMenuItems {}
    }

    function entry(menu, key) {
        for (let i = 0; i < menu.count; ++i) {
            if (menu.itemAt(i).objectName === key)
                return menu.itemAt(i);
        }
        return null;
    }

    function test_aTrackDownloadedThroughItsAlbumShowsDownloadedDisabled() {
        const rig = createTemporaryObject(rigMaker, test);
        const song = track("t1", {albumID: {kind: "jellyfin", rawValue: "al1"}});
        let menu = createTemporaryObject(menuMaker, test, {track: song, actions: rig.actions});
        compare(entry(menu, "download").text, "Download");
        rig.heldThroughAlbum("t1");
        menu.rebuild();
        const downloaded = entry(menu, "download");
        compare(downloaded.text, "Downloaded");
        verify(!downloaded.enabled);
        verify(entry(menu, "goToAlbum") === null, "no \"Go to album\" unless asked for");
        menu = createTemporaryObject(menuMaker, test, {track: song, actions: rig.actions, showsGoToAlbum: true});
        verify(entry(menu, "goToAlbum") !== null);
        verify(entry(menu, "goToArtist") === null, "no artist id, no \"Go to artist\"");
    }

    function test_unfavouritingShowsFavouriteBeforeTheServerAnswers() {
        const rig = createTemporaryObject(rigMaker, test);
        const song = track("t1", {isFavourite: true});
        rig.hold("DELETE", "/UserFavoriteItems/t1");
        const menu = createTemporaryObject(menuMaker, test, {track: song, actions: rig.actions});
        compare(entry(menu, "favourite").text, "Unfavourite");
        // A screen reader hears a check box "Favourite", checked while the track is one.
        compare(entry(menu, "favourite").Accessible.name, "Favourite");
        verify(entry(menu, "favourite").checkable);
        verify(entry(menu, "favourite").checked);
        entry(menu, "favourite").triggered();
        menu.rebuild();
        compare(entry(menu, "favourite").text, "Favourite");
        compare(entry(menu, "favourite").Accessible.name, "Favourite");
        verify(!entry(menu, "favourite").checked, "no longer a favourite");
        verify(!entry(menu, "download").checkable, "other entries are no check boxes");
        tryCompare(rig, "heldCount", 1);
        rig.release();
    }

    Component { id: playlistMenuMaker; PlaylistMenuItems {} }
    Component {
        id: glyphMaker
        Rectangle {
            property alias symbol: glyph.symbol
            width: 40
            height: 40
            color: "black"
            OstrelSymbol { id: glyph; anchors.centerIn: parent; symbol: ""; size: 32; color: "white" }
        }
    }

    // How much of a glyph is solid area rather than lines: the share of its inked pixels whose whole
    // 5 × 5 neighbourhood is inked. Drawn at 32 the icon font's lines are under 3 wide, so an outlined
    // glyph has (nearly) none; a filled heart, disc, person or bin has a quarter or more.
    function solidShare(symbol) {
        const box = createTemporaryObject(glyphMaker, test, {symbol: symbol});
        waitForRendering(box);
        const image = grabImage(box);
        const inked = [];
        for (let y = 0; y < image.height; ++y) {
            const row = [];
            for (let x = 0; x < image.width; ++x)
                row.push(image.pixel(x, y).r >= 0.5);
            inked.push(row);
        }
        const at = (x, y) => y >= 0 && y < inked.length && x >= 0 && x < inked[y].length && inked[y][x];
        let ink = 0;
        let solid = 0;
        for (let y = 0; y < inked.length; ++y) {
            for (let x = 0; x < inked[y].length; ++x) {
                if (!inked[y][x])
                    continue;
                ++ink;
                let whole = true;
                for (let dy = -2; dy <= 2 && whole; ++dy)
                    for (let dx = -2; dx <= 2 && whole; ++dx)
                        whole = at(x + dx, y + dy);
                if (whole)
                    ++solid;
            }
        }
        verify(ink > 0, symbol + " draws something");
        return solid / ink;
    }

    // The menus' glyphs are drawn outlined, all at one weight beside their lines and arrows: the track
    // menu's favourite and download entries in each state, and a playlist's editing entries.
    function test_theMenusGlyphsAreOutlinedAtOneWeight() {
        const rig = createTemporaryObject(rigMaker, test);
        const ids = {albumID: {kind: "jellyfin", rawValue: "al1"}, artistID: {kind: "jellyfin", rawValue: "ar1"}};
        const menus = [
            createTemporaryObject(menuMaker, test, {track: track("t1", Object.assign({isFavourite: true}, ids)),
                                                    actions: rig.actions, showsGoToAlbum: true,
                                                    removeAction: () => {}}),
            createTemporaryObject(menuMaker, test, {track: track("t2", ids), actions: rig.actions}),
            createTemporaryObject(playlistMenuMaker, test, {playlist: {id: {kind: "jellyfin", rawValue: "p1"}, name: "Road"},
                                                            queueActions: rig.actions.queue}),
        ];
        rig.heldThroughAlbum("t2");
        menus[1].rebuild();
        const symbols = new Set();
        for (const menu of menus) {
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i);
                if (item && item.entry)
                    symbols.add(item.entry.symbol);
            }
        }
        const shown = Array.from(symbols).join(", ");
        for (const expected of ["heart", "checkmark.circle", "person", "minus.circle", "trash", "pencil"])
            verify(symbols.has(expected), expected + " among " + shown);
        // "Remove download" (a track's own download, which this rig does not store).
        symbols.add("xmark.circle");
        for (const symbol of symbols)
            verify(solidShare(symbol) < 0.1, symbol + " is drawn outlined");
    }

    Component {
        id: rowMaker
        TrackRow {
            width: 500
            pointerRow: true
            showsDuration: true
        }
    }

    function test_theRowLayoutFollowsTheShellAndForgetsItsHover() {
        const rig = createTemporaryObject(rigMaker, test);
        const row = createTemporaryObject(rowMaker, test, {
            track: track("t1", {duration: 61, indexNumber: 3, isFavourite: true}), actions: rig.actions
        });
        row.OstrelEnvironment.shell = OstrelShell.sidebar;
        verify(row.isPointer);
        const heart = findChild(row, "heart");
        compare(heart.opacity, 0, "a favourite shows no heart until the pointer is over its row");
        verify(!heart.enabled);
        compare(findChild(row, "duration").text, "1:01");
        mouseMove(row, row.width / 2, row.height / 2);
        tryCompare(row, "isHovering", true);
        compare(heart.opacity, 1);
        verify(heart.isOn);
        verify(findChild(row, "hoverPlay").visible, "the number gives way to the play glyph");
        verify(!findChild(row, "number").visible);
        row.OstrelEnvironment.shell = OstrelShell.tabs;
        compare(row.isHovering, false, "a new shell leaves the row unhovered");
        verify(!row.isPointer, "the tabs shell always has the compact row");
        verify(!heart.visible);
        compare(row.menuButton.width, 44);
        compare(row.menuButton.opacity, 1);
    }

    // One menu per track: a right click on the row, the Menu key and Shift+F10 open the menu of its
    // "…", and the menu's first entry has the keyboard.
    function test_theRowsRightClickAndMenuKeyOpenTheMenuOfItsEllipsis_data() {
        return [{tag: "right click", key: 0, modifiers: 0}, {tag: "Menu key", key: Qt.Key_Menu, modifiers: 0},
                {tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier}];
    }
    function test_theRowsRightClickAndMenuKeyOpenTheMenuOfItsEllipsis(data) {
        const rig = createTemporaryObject(rigMaker, test);
        const row = createTemporaryObject(rowMaker, test, {track: track("t1", {duration: 61}), actions: rig.actions});
        const menu = row.menuButton.menu;
        verify(!menu.opened);
        if (data.key === 0) {
            mouseClick(row, row.width / 3, row.height / 2, Qt.RightButton);
        } else {
            findChild(row, "playButton").forceActiveFocus(Qt.TabFocusReason);
            keyClick(data.key, data.modifiers);
        }
        tryCompare(menu, "opened", true);
        verify(menu.count > 2, "the whole track menu, not a shorter one");
        tryCompare(menu, "currentIndex", 0);
        verify(menu.itemAt(0).activeFocus, "the first entry has the keyboard");
        menu.close();
        tryCompare(menu, "opened", false);
    }

    Component {
        id: tableMaker
        ContextTrackTable {
            width: 600
            fitsRows: true
        }
    }

    function test_aFittedTableIsAsTallAsItsRows() {
        const tracks = [];
        for (let i = 1; i <= 10; ++i)
            tracks.push(track("t" + i, {indexNumber: i, discNumber: i <= 5 ? 1 : 2}));
        const plain = createTemporaryObject(tableMaker, test, {tracks: tracks});
        tryCompare(plain, "height", 306);
        const discs = createTemporaryObject(tableMaker, test, {tracks: tracks, discSections: true});
        tryCompare(discs, "height", 374);
    }

    Component {
        id: presenterMaker
        Item {
            property alias presenter: presenter
            property var request: null
            anchors.fill: parent
            AddToPlaylistPresenter {
                id: presenter
                request: parent.request
                onClosed: parent.request = null
            }
        }
    }

    function openSheet(rig) {
        rig.serve("GET", "/Users/u1/Items", 200,
                  '{"Items":[{"Name":"Mix","Id":"p1","Type":"Playlist","ChildCount":3},'
                  + '{"Name":"Road","Id":"p2","Type":"Playlist"}],"TotalRecordCount":2}');
        const host = createTemporaryObject(presenterMaker, test);
        host.presenter.actions = rig.actions;
        host.request = host.presenter.makeRequest([track("t3"), track("t1"), track("t2")], "Songs");
        tryVerify(() => host.presenter.sheet !== null && host.presenter.sheet.opened);
        const sheet = host.presenter.sheet;
        tryVerify(() => findChild(sheet.contentItem, "playlist:p1") !== null);
        return host;
    }

    function test_aRowSendsOnePostWithTheIdsInOrderAndCloses() {
        const rig = createTemporaryObject(rigMaker, test);
        rig.serve("POST", "/Playlists/p1/Items", 204, "");
        const host = openSheet(rig);
        const sheet = host.presenter.sheet;
        compare(findChild(sheet.contentItem, "playlist:p1").Accessible.name, "Mix");
        const revision = rig.playlistsRevision;
        findChild(sheet.contentItem, "playlist:p1").clicked();
        tryCompare(host, "request", null);
        compare(rig.count("POST", "/Playlists/p1/Items"), 1);
        compare(rig.lastQuery("POST", "/Playlists/p1/Items", "ids"), "t3,t1,t2");
        compare(rig.playlistsRevision, revision + 1, "the playlist lists reload");
        compare(rig.entriesRevision("p1"), 1, "an open page of the playlist reloads");
    }

    // The client reads a 4xx answer (but 401, 403 and 404) as a failed request and a 5xx answer as a
    // server it cannot reach.
    function test_aFailedAddShowsTheNoticeAndEnablesTheRowsAgain_data() {
        return [{tag: "400", status: 400, notice: "Something went wrong. Try again."},
                {tag: "500", status: 500, notice: "Can't reach your Jellyfin server."}];
    }
    function test_aFailedAddShowsTheNoticeAndEnablesTheRowsAgain(data) {
        const rig = createTemporaryObject(rigMaker, test);
        rig.serve("POST", "/Playlists/p1/Items", data.status, "");
        const host = openSheet(rig);
        const sheet = host.presenter.sheet;
        const row = findChild(sheet.contentItem, "playlist:p1");
        row.clicked();
        const notice = findChild(sheet.contentItem, "notice");
        tryCompare(notice, "visible", true);
        compare(notice.text, data.notice);
        verify(row.enabled, "the rows are enabled again");
        verify(host.request !== null, "the sheet stays open");
        compare(rig.playlistsRevision, 0, "nothing to reload");
    }

    function test_aNewPlaylistIsCreatedUnderTheTrimmedName() {
        const rig = createTemporaryObject(rigMaker, test);
        rig.serve("POST", "/Playlists", 200, '{"Id":"p9"}');
        const host = openSheet(rig);
        const sheet = host.presenter.sheet;
        findChild(sheet.contentItem, "newPlaylist").clicked();
        const dialog = sheet.nameDialog;
        tryCompare(dialog, "opened", true);
        findChild(dialog.contentItem, "playlistNameField").text = " Mix\n";
        findChild(dialog.contentItem, "createButton").clicked();
        tryCompare(host, "request", null);
        compare(rig.count("POST", "/Playlists"), 1);
        compare(rig.lastBodyValue("POST", "/Playlists", "Name"), "Mix");
        compare(rig.lastBodyValue("POST", "/Playlists", "Ids"), ["t3", "t1", "t2"]);
    }
}
