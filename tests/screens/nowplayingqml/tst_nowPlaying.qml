import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens

// The Now Playing screen over a session with a real Player (the rig): closing, the layouts by width,
// the album year, the mode buttons, the notice and the "Save as playlist" prompt.
TestCase {
    id: testCase
    name: "NowPlayingScreen"
    width: 1100
    height: 760
    visible: true
    when: windowShown

    Component {
        id: screenComponent
        NowPlayingScreen {
            session: rig.session
        }
    }
    Component {
        id: noticeComponent
        NowPlayingNotice {
            width: 300
        }
    }

    Component {
        id: toolbarComponent
        PlayerToolbarBar {
            session: rig.session
            isWide: true
            width: 1100
        }
    }
    Component {
        id: miniComponent
        MiniPlayerBar {
            session: rig.session
            width: 900
        }
    }

    Component {
        id: playOnProbe
        Item {
            objectName: "playOnProbe"
            property bool isHost: true
            implicitWidth: 36
            implicitHeight: 36
        }
    }

    property var model: rig.session ? rig.session.nowPlaying : null

    function init() {
        rig.reset();
    }

    function makeScreen(width) {
        const screen = createTemporaryObject(screenComponent, testCase,
                                             {width: width || 1100, height: 760});
        verify(screen !== null);
        return screen;
    }

    function find(item, name) {
        return findChild(item, name);
    }

    function test_escapeWithTheQueuePushedClosesWithAnEmptyPath() {
        rig.playAlbum("a", 2);
        const screen = makeScreen(600);
        model.open();
        model.show("queue");
        tryVerify(() => screen.sidePage !== null);
        screen.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        tryCompare(model, "isOpen", false);
        compare(model.path.length, 0);

        // Opened again, it starts without a side page.
        model.open();
        compare(screen.sidePage, null);
    }

    // A screen reader reaching Now Playing hears what plays: the panel's description is the track, its
    // artist and the position as it opened. A side page takes the page under it out of the tree and the
    // focus chain, narrow and wide: one title, one transport, the side page's own.
    function test_arrivalTellsTheTrackAndASidePageLeavesOneCopyOfThePage_data() {
        return [{tag: "narrow", width: 600}, {tag: "wide", width: 1100}];
    }
    function test_arrivalTellsTheTrackAndASidePageLeavesOneCopyOfThePage(data) {
        rig.playAlbum("a", 2);
        const screen = makeScreen(data.width);
        model.open();
        tryVerify(() => screen.page !== null);
        const player = rig.session.player;
        verify(player.title !== "");
        verify(screen.Accessible.description.startsWith(player.title + ", "), screen.Accessible.description);
        verify(/\d:\d\d( of \d+:\d\d)?$/.test(screen.Accessible.description), screen.Accessible.description);
        verify(screen.page.visible);
        model.show("queue");
        tryVerify(() => screen.sidePage !== null && screen.sidePage.content !== null);
        verify(!screen.page.visible, "the covered page is out of the tree");
        verify(screen.sidePage.visible);
        model.path = [];
        tryCompare(screen, "sidePage", null);
        verify(screen.page.visible, "the page is back once the side page goes");
    }

    // Opened with nothing loaded: what acts on playback is disabled (and marked so for screen readers);
    // queue, lyrics and volume still act. The cover keeps the size it has with a track.
    function test_withNothingPlayingThePlaybackControlsAreDisabledAndTheCoverKeepsItsSize() {
        const screen = makeScreen();
        model.open();
        tryVerify(() => screen.page !== null && screen.page.isWide && screen.page.layout !== null);
        const layout = screen.page.layout;
        const cover = find(layout, "nowPlayingCover");
        waitForRendering(screen);
        const idleSide = cover.width;
        const playback = ["previous", "playPause", "next", "positionSlider", "shuffleButton", "repeatButton"];
        for (const name of playback)
            verify(!find(layout, name).enabled, name + " is disabled");
        for (const name of ["queueButton", "lyricsButton", "volume"])
            verify(find(layout, name).enabled, name + " still acts");

        rig.playAlbum("a", 1);
        tryVerify(() => find(layout, "playPause").enabled);
        for (const name of playback)
            verify(find(layout, name).enabled, name + " acts with a track");
        waitForRendering(screen);
        verify(Math.abs(cover.width - idleSide) <= 1, "the cover stays " + idleSide + " wide, not " + cover.width);
    }

    function test_clearingTheQueueClosesTheScreenAndNextDoesNot() {
        rig.playAlbum("a", 3);
        makeScreen();
        model.open();
        rig.next();
        verify(model.isOpen, "skipping to the next track keeps it open");
        rig.clearQueue();
        tryCompare(model, "isOpen", false);

        // Opened with nothing playing, it stays open.
        model.open();
        rig.settle();
        verify(model.isOpen);
    }

    function test_theLayoutFollowsTheWidth_data() {
        return [
            {tag: "799 closed", width: 799, side: "", wide: false},
            {tag: "800", width: 800, side: "", wide: true, column: 480},
            {tag: "800 lyrics", width: 800, side: "lyrics", wide: true, column: 460, pane: 340},
            {tag: "1100 queue", width: 1100, side: "queue", wide: true, column: 480, pane: 340},
        ];
    }
    function test_theLayoutFollowsTheWidth(data) {
        rig.playAlbum("a", 1);
        const screen = makeScreen(data.width);
        model.open();
        if (data.side !== "")
            model.show(data.side);
        tryVerify(() => screen.page !== null);
        // With a side page in a wide window the pushed copy of the page is the one on top.
        const page = data.side !== "" ? screen.sidePage.content : screen.page;
        verify(page, "the page shows");
        compare(page.isWide, data.wide);
        if (!data.wide)
            return;
        compare(page.layout.columnWidth, data.column);
        const column = find(page.layout, "playerColumn");
        compare(column.width, data.column);
        const pane = find(page.layout, "sidePane");
        compare(pane.visible, data.side !== "");
        if (data.pane) {
            compare(pane.width, data.pane);
            compare(pane.x, data.width - data.pane);
        }
    }

    // In a wide window with a side page, only the pushed copy of the page presents the chooser.
    function test_onlyOnePageHostsThePlayOnChooser() {
        rig.playAlbum("a", 1);
        const screen = createTemporaryObject(screenComponent, testCase,
                                             {width: 1100, height: 760, playOn: playOnProbe});
        model.open();
        tryVerify(() => screen.page !== null);
        tryVerify(() => find(screen.page, "playOnProbe") !== null);
        verify(find(screen.page, "playOnProbe").isHost, "no side page: the page presents it");
        model.show("queue");
        tryVerify(() => screen.sidePage !== null && screen.sidePage.content !== null);
        verify(!find(screen.page, "playOnProbe").isHost, "the root page stops presenting it");
        tryVerify(() => find(screen.sidePage.content, "playOnProbe") !== null);
        verify(find(screen.sidePage.content, "playOnProbe").isHost, "the pushed copy presents it");
    }

    function test_theSameAlbumWithoutAYearAsksNoSecondAlbumDetail() {
        rig.playAlbum("a", 3);
        makeScreen();
        model.open();
        tryCompare(rig, "session", rig.session);
        rig.settle();
        compare(rig.callsStartingWith("albumDetail a"), 1);
        rig.next();
        compare(rig.callsStartingWith("albumDetail a"), 1, "the album id did not change");

        // Another album with a year shows it on the album line.
        // Playing another album keeps the screen open.
        rig.playAlbum("b", 1, 1994);
        rig.settle();
        verify(model.isOpen);
        tryCompare(model, "albumID", "b");
        tryVerify(() => rig.callsStartingWith("albumDetail b") === 1, 1000, "album b is asked: " + rig.callsStartingWith("albumDetail"));
        tryCompare(model, "albumLine", "Low Tide \u00b7 1994 \u203a");
    }

    function test_repeatOneLightsRepeatOne() {
        rig.playAlbum("a", 1);
        const screen = makeScreen();
        model.open();
        tryVerify(() => screen.page !== null);
        const repeat = find(screen.page, "repeatButton");
        verify(repeat);
        waitForRendering(screen);
        const centre = repeat.mapToItem(screen, repeat.width / 2, repeat.height / 2);
        verify(centre.x > 0 && centre.x < screen.width && centre.y > 0 && centre.y < screen.height,
               "the button is on the screen at " + centre.x + ", " + centre.y);
        compare(repeat.symbol, "repeat");
        verify(!repeat.isLit);
        mouseClick(repeat);
        compare(repeat.symbol, "repeat");
        verify(repeat.isLit, "repeat all");
        mouseClick(repeat);
        compare(repeat.symbol, "repeat.1");
        verify(repeat.isLit, "repeat one");
    }

    function test_theNoticeLastsFourSeconds() {
        const notice = createTemporaryObject(noticeComponent, testCase);
        notice.notice = "Couldn't play that.";
        compare(notice.shown, "Couldn't play that.");
        rig.advance(2000);
        rig.settle();
        // A different notice within the 4 s shows for 4 s of its own.
        notice.notice = "Can't reach your Jellyfin server.";
        rig.advance(3999);
        rig.settle();
        compare(notice.shown, "Can't reach your Jellyfin server.");
        verify(notice.visible);
        rig.advance(1);
        rig.settle();
        compare(notice.shown, "");
        verify(!notice.visible);
        // Cleared and raised again, the same text shows again.
        notice.notice = "";
        notice.notice = "Can't reach your Jellyfin server.";
        compare(notice.shown, "Can't reach your Jellyfin server.");
    }

    function saveAs(screen, name) {
        model.askSaveName();
        const field = find(screen, "saveNameField");
        tryVerify(() => field && field.visible);
        field.text = name;
        field.textEdited();
        const save = find(screen, "saveQueue");
        mouseClick(save);
        tryCompare(model, "isNaming", false);
        rig.settle();
    }

    function test_savingTheQueueAsAPlaylist() {
        rig.playAlbum("a", 2);
        const screen = makeScreen();
        model.open();
        const revision = rig.session.edits.playlistsRevision;

        saveAs(screen, "   ");
        compare(rig.callsStartingWith("createPlaylist"), 0, "a blank name creates nothing");
        compare(model.saveNotice, "");

        rig.servePlaylist("Drive");
        saveAs(screen, "Drive");
        tryCompare(rig.session.edits, "playlistsRevision", revision + 1);
        compare(model.saveNotice, "");

        rig.clearQueue();
        model.open();
        saveAs(screen, "Empty");
        tryCompare(model, "saveNotice", "Something went wrong. Try again.");
    }

    function menuKeys(menu) {
        const keys = [];
        for (let i = 0; i < menu.count; ++i)
            keys.push(menu.itemAt(i).objectName);
        return keys;
    }

    function test_theTrackActionsOfferTheSharedTrackMenuAndAddToTheQueue() {
        rig.playAlbum("a", 2);
        const screen = makeScreen();
        model.open();
        tryVerify(() => screen.page !== null && screen.page.isWide && screen.page.layout !== null);
        waitForRendering(screen);
        const button = find(screen.page.layout, "trackActions");
        verify(button !== null && button.visible);
        mouseClick(button);
        const menu = find(button, "trackMenuItems");
        tryVerify(() => menu.visible);
        compare(menuKeys(menu), ["playNext", "addToQueue", "startRadio", "addToPlaylist", "favourite", "download",
                                 "goToAlbum", "goToArtist"]);
        const queue = rig.session.makeQueueListModel(screen);
        compare(queue.upcoming.length, 1);
        menu.itemAt(1).triggered();
        rig.settle();
        tryVerify(() => queue.upcoming.length === 2);
        compare(queue.upcoming[1].title, queue.current.title, "the playing track is added at the end");

        // "Go to album" leaves Now Playing for the album page.
        menu.popup();
        tryVerify(() => menu.visible);
        menu.itemAt(6).triggered();
        compare(model.isOpen, false);
    }

    // The toolbar player's display (a secondary click) and the mini player's "…" give the playing track
    // the shared track menu; "Add to playlist…" raises the sheet for that track.
    function test_thePlayerBarsOfferTheSharedTrackMenu() {
        rig.playAlbum("a", 2);
        const all = ["playNext", "addToQueue", "startRadio", "addToPlaylist", "favourite", "download", "goToAlbum",
                     "goToArtist"];
        const toolbar = createTemporaryObject(toolbarComponent, testCase);
        const display = find(toolbar, "display");
        tryVerify(() => display.hasTrack);
        waitForRendering(toolbar);
        mouseClick(display, 20, display.height / 2, Qt.RightButton);
        const menu = find(display, "toolbarTrackMenu");
        verify(menu !== null, "a secondary click shows the track's menu");
        tryVerify(() => menu.visible);
        compare(menuKeys(menu), all);
        rig.servePlaylists("Drive");
        menu.itemAt(3).triggered();
        tryVerify(() => toolbar.addRequest !== null);
        compare(toolbar.addRequest.tracks.length, 1);
        compare(toolbar.addRequest.title, rig.session.player.title);
        menu.close();
        toolbar.addRequest = null;
        tryVerify(() => !menu.visible);

        const mini = createTemporaryObject(miniComponent, testCase);
        const more = find(mini, "miniTrackMenu");
        verify(more !== null && more.visible);
        waitForRendering(mini);
        mouseClick(more);
        tryVerify(() => more.menu.visible);
        compare(menuKeys(more.menu), all);
    }

    function test_theQueueRowsCarryTheTrackMenuAndOnlyUpNextRemoves() {
        rig.playAlbum("a", 3);
        const screen = makeScreen(600);
        model.open();
        model.show("queue");
        const queue = rig.session.makeQueueListModel(screen);
        tryVerify(() => queue.upcoming.length === 2);
        const current = queue.current.id;
        const upcoming = queue.upcoming[0].id;
        tryVerify(() => find(screen, "entry:" + upcoming) !== null);
        const upcomingMenu = find(find(screen, "entry:" + upcoming), "trackMenu").menu;
        const currentMenu = find(find(screen, "entry:" + current), "trackMenu").menu;
        upcomingMenu.rebuild();
        currentMenu.rebuild();
        compare(menuKeys(upcomingMenu), ["playNext", "addToQueue", "startRadio", "addToPlaylist", "favourite",
                                         "download", "goToAlbum", "goToArtist", "removeFromQueue"]);
        compare(menuKeys(currentMenu), ["playNext", "addToQueue", "startRadio", "addToPlaylist", "favourite",
                                        "download", "goToAlbum", "goToArtist"]);
        upcomingMenu.itemAt(8).triggered();
        rig.settle();
        tryVerify(() => queue.upcoming.length === 1);
    }

    function test_addingTheQueueToAPlaylistPresentsTheSheet() {
        rig.playAlbum("a", 2);
        const screen = makeScreen();
        model.open();
        const presenter = find(screen, "queueAddToPlaylist");
        compare(presenter.sheet, null);
        rig.servePlaylists("Drive");
        model.addQueueToPlaylist();
        tryVerify(() => presenter.sheet !== null);
        compare(presenter.sheet.request.tracks.length, 2);
        compare(presenter.sheet.request.title, "Queue");
        verify(presenter.sheet.visible);
        tryVerify(() => findChild(presenter.sheet.contentItem, "playlist:p-Drive") !== null, 5000,
                  "the sheet lists the user's playlists");
        presenter.sheet.close();
        tryCompare(model, "hasAddRequest", false);
        tryCompare(presenter, "sheet", null);
    }
}
