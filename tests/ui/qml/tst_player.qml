import QtQuick
import QtQuick.Controls
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// The player components driven by the fake player: the transport's and the mode buttons' signals, the
// mini player's arrangements and clicks, the toolbar player's idle state and clocks, the play-on
// list, and the cover zoom.
TestCase {
    id: testCase
    name: "Player"
    width: 1200
    height: 700
    visible: true
    when: windowShown

    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: transportComponent
        OstrelTransport {}
    }
    Component {
        id: miniComponent
        OstrelMiniPlayer {
            height: 56
            title: "Harbour Lights"
            artist: "The Tidewater Band"
        }
    }
    Component {
        id: toolbarComponent
        Item {
            property alias toolbar: toolbar
            property alias player: player
            // The player's seek count, raised by each seek.
            property int seeks: 0
            width: 1000
            height: 60
            FakePlayerModel { id: player; sample: "playing" }
            OstrelPlayerToolbar {
                id: toolbar
                anchors.fill: parent
                hasTrack: player.hasTrack
                title: player.title
                detail: player.detail
                isPlaying: player.isPlaying
                duration: player.duration
                position: () => player.position()
                seekCount: parent.seeks
                onOpen: player.toggleFavourite()
                onToggle: player.toggle()
                onNext: player.next()
                onPrevious: player.previous()
                onFavourite: player.toggleFavourite()
                onSeek: seconds => player.seek(seconds)
            }
        }
    }
    Component {
        id: playOnComponent
        OstrelPlayOnList {
            width: 360
            deviceName: "This computer"
            deviceDetail: "Built-in audio"
            players: [{id: "A", name: "Living room", playing: "Song", isChosen: true, speakerMode: true},
                      {id: "B", name: "Kitchen", playing: undefined, isChosen: false, speakerMode: undefined}]
            phase: "players"
        }
    }
    Component {
        id: zoomComponent
        OstrelCoverZoom {
            property alias underneath: underneath
            width: 800
            height: 600
            displayFrame: Qt.rect(200, 8, 300, 44)
            cover: Component { Item { objectName: "cover" } }
            Item {
                id: underneath
                TextInput { objectName: "input"; width: 100; height: 20 }
                OstrelCoverAwareToolbar {
                    objectName: "coverAware"
                    Rectangle { objectName: "toolbarItem"; width: 32; height: 32 }
                }
            }
        }
    }

    Component {
        id: columnComponent
        Item {
            property alias column: column
            width: 600
            height: 584
            OstrelPlayerColumn {
                id: column
                anchors.fill: parent
                Item { objectName: "header"; implicitHeight: 40 }
                Item { objectName: "cover" }
                Item { objectName: "texts"; implicitHeight: 50 }
                Item { objectName: "controls"; implicitHeight: 90 }
            }
        }
    }
    Component {
        id: huggingComponent
        HuggingColumn {
            minWidth: 120
            maxWidth: 360
            Item { implicitWidth: 80; implicitHeight: 30 }
        }
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, {target: target, signalName: signalName});
    }
    function clickItem(item) {
        waitForRendering(item, 200); // lets pending layout settle: a frame, or at most 200 ms
        mouseClick(item, item.width / 2, item.height / 2);
    }

    function test_transportButtonsSendTheirSignals() {
        const transport = createTemporaryObject(transportComponent, testCase);
        const spies = {previous: spy(transport, "previous"), toggle: spy(transport, "toggle"), next: spy(transport, "next")};
        clickItem(findChild(transport, "previous"));
        clickItem(findChild(transport, "playPause"));
        clickItem(findChild(transport, "next"));
        clickItem(findChild(transport, "next"));
        compare([spies.previous.count, spies.toggle.count, spies.next.count], [1, 1, 2]);
        compare(findChild(transport, "playPause").Accessible.name, "Play");
        transport.isPlaying = true;
        compare(findChild(transport, "playPause").Accessible.name, "Pause");
        transport.isPlaying = false;
        transport.isBuffering = true;
        compare(findChild(transport, "playPause").Accessible.name, "Play", "buffering still says Play");
    }

    function test_miniPlayerArrangementsByWidth() {
        const data = [
            {width: 756, volume: 0.5, wide: true},
            {width: 755.9, volume: 0.5, wide: false},
            {width: 640, volume: undefined, wide: true},
            {width: 639, volume: undefined, wide: false},
        ];
        for (const row of data) {
            const mini = createTemporaryObject(miniComponent, testCase, {width: row.width, volume: row.volume});
            compare(mini.isWide, row.wide, "at " + row.width);
        }
        const compactOnly = createTemporaryObject(miniComponent, testCase, {width: 1100, volume: 0.5, isCompactOnly: true});
        verify(!compactOnly.isWide);
        const wide = createTemporaryObject(miniComponent, testCase, {width: 1100, volume: 0.5});
        compare(wide.bar.width, 952);
        const remote = createTemporaryObject(miniComponent, testCase, {width: 1100});
        compare(remote.bar.width, 952, "without a volume (another device plays) the bar keeps its width");
        const narrowWide = createTemporaryObject(miniComponent, testCase, {width: 900});
        compare(narrowWide.bar.width, 900, "at most the width it is given");
    }

    Component {
        id: lightSchemeBars
        Item {
            property alias mini: mini
            property alias toolbar: toolbar
            width: 1100
            height: 200
            OstrelEnvironment.scheme: OstrelScheme.light
            OstrelMiniPlayer { id: mini; width: 1100; height: 56; title: "Harbour Lights"; isShuffled: true }
            OstrelPlayerToolbar { id: toolbar; y: 80; width: 1100; hasTrack: true; title: "Harbour Lights" }
        }
    }

    // The glass of both bars is dark in either scheme: their glyphs take the light inks, lit or not.
    function test_glyphsOnTheGlassAreLightInTheLightScheme() {
        const host = createTemporaryObject(lightSchemeBars, testCase);
        for (const name of ["previous", "next", "repeat", "lyrics", "queue"]) {
            const glyph = findChild(host.mini, name).contentItem.content[0];
            verify(Qt.colorEqual(glyph.color, "white"), name + " is " + glyph.color);
        }
        const shuffle = findChild(host.mini, "shuffle").contentItem.content[0];
        verify(Qt.colorEqual(shuffle.color, OstrelColor.accentInk), "lit shuffle is " + shuffle.color);
        for (const name of ["previous", "next", "queue"]) {
            const glyph = findChild(host.toolbar, name).contentItem.content[0];
            verify(Qt.colorEqual(glyph.color, OstrelColor.ink), name + " is " + glyph.color);
        }
    }

    function test_miniPlayerClicks() {
        const mini = createTemporaryObject(miniComponent, testCase, {width: 1100, volume: 0.5});
        const opened = spy(mini, "open");
        const next = spy(mini, "next");
        const shuffled = spy(mini, "shuffle");
        const bar = mini.bar;
        waitForRendering(mini);
        mouseClick(bar, bar.width - 30 - 250, bar.height / 2); // a gap between controls
        compare(opened.count, 1);
        clickItem(findChild(mini, "wideNowPlaying"));
        compare(opened.count, 2, "the cover and titles open Now Playing");
        const wideNext = findChild(mini, "next");
        clickItem(wideNext);
        compare(next.count, 1);
        compare(opened.count, 2, "a control's click is only the control's");
        clickItem(findChild(mini, "shuffle"));
        compare(shuffled.count, 1);
    }

    // The queue and lyrics buttons are toggles to a screen reader, checked while Now Playing shows their
    // page; a click asks for the page and leaves the state to the owner.
    function test_queueAndLyricsButtonsAreCheckedWhileTheirPageShows() {
        const mini = createTemporaryObject(miniComponent, testCase, {width: 1100});
        const lyrics = findChild(mini, "lyrics");
        const queue = findChild(mini, "queue");
        verify(lyrics.checkable && queue.checkable);
        verify(!lyrics.checked && !queue.checked);
        mini.shownSide = "queue";
        verify(queue.checked && !lyrics.checked);
        const asked = spy(mini, "lyrics");
        clickItem(lyrics);
        compare(asked.count, 1);
        verify(!lyrics.checked, "the click leaves the state to the owner");
        mini.shownSide = "lyrics";
        verify(lyrics.checked && !queue.checked);

        const host = createTemporaryObject(toolbarComponent, testCase);
        const toolbarQueue = findChild(host.toolbar, "queue");
        verify(toolbarQueue.checkable);
        verify(!toolbarQueue.checked);
        clickItem(toolbarQueue);
        verify(!toolbarQueue.checked, "the click leaves the state to the owner");
        host.toolbar.isQueueShown = true;
        verify(toolbarQueue.checked);
    }

    function test_volumeSlidersReportEditsAndHideWithoutAVolume() {
        const mini = createTemporaryObject(miniComponent, testCase, {width: 1100, volume: 0.5});
        const toolbarHost = createTemporaryObject(toolbarComponent, testCase);
        const toolbar = toolbarHost.toolbar;
        toolbar.volume = 0.25;
        const cases = [{owner: mini, expected: 0.6}, {owner: toolbar, expected: 0.35}];
        for (const c of cases) {
            const edited = spy(c.owner, "volumeEdited");
            const slider = findChild(c.owner, "volume");
            verify(slider.visible);
            slider.forceActiveFocus();
            keyClick(Qt.Key_Right);
            compare(edited.count, 1);
            fuzzyCompare(edited.signalArguments[0][0], c.expected, 1e-9);
        }
        verify(findChild(mini, "volume").hasLoudGlyph, "the mini player's slider ends with the loud glyph");
        verify(!findChild(toolbar, "volume").hasLoudGlyph);
        mini.volume = undefined;
        toolbar.volume = undefined;
        verify(!findChild(mini, "volume").visible);
        verify(!findChild(toolbar, "volume").visible);
        verify(mini.isWide, "without a volume 640 is enough");
    }

    function test_onlyTheShownArrangementsTitleScrolls() {
        const mini = createTemporaryObject(miniComponent, testCase, {
            width: 1100, volume: 0.5,
            title: "The Longest Night of the Year (Live at the Harbour Hall, Second Set, Remastered)"});
        const wideTitle = findChild(findChild(mini, "wideNowPlaying"), "title");
        const compactTitle = findChild(findChild(mini, "compactNowPlaying"), "title");
        tryVerify(() => wideTitle.moving, 1000, "a long title scrolls in the wide arrangement");
        verify(!compactTitle.moving, "the hidden compact arrangement's marquee rests");
        mini.width = 700;
        tryVerify(() => compactTitle.moving, 1000);
        verify(!wideTitle.moving);
        mini.title = "Short";
        verify(!compactTitle.moving, "a title that fits stands still");
    }

    function test_miniPlayerSecondLine() {
        const mini = createTemporaryObject(miniComponent, testCase, {width: 700, volume: 0.5, artist: undefined});
        const line = findChild(findChild(mini, "compactNowPlaying"), "secondLine");
        verify(!line.visible, "the title stands alone");
        mini.playerName = "Kitchen";
        verify(line.visible);
        compare(findChild(line, "artist").visible, false);
        compare(findChild(line, "separator").visible, false, "no dot without an artist after it");
        mini.artist = "Band";
        compare(findChild(line, "artist").text, "Band");
        verify(findChild(line, "separator").visible);
        compare(findChild(line, "separator").text, "\u00b7");
    }

    function test_toolbarIdleDisablesTheTransportAndTheDisplay() {
        const host = createTemporaryObject(toolbarComponent, testCase);
        host.player.setState("idle");
        const toolbar = host.toolbar;
        waitForRendering(toolbar);
        const transport = findChild(toolbar, "transport");
        verify(!transport.enabled);
        compare(transport.opacity, 0.5);
        verify(findChild(toolbar, "idleMark").visible);
        clickItem(findChild(toolbar, "display"));
        compare(host.player.calls, [], "an idle display takes no click");
        clickItem(findChild(toolbar, "queue"));

        host.player.setState("playing");
        verify(transport.enabled);
        clickItem(findChild(toolbar, "playPause"));
        clickItem(findChild(toolbar, "favourite"));
        compare(host.player.calls, ["toggle", "favourite"]);
        const heart = findChild(toolbar, "favourite");
        compare(heart.contentItem.symbol, "heart");
        toolbar.isFavourite = true;
        compare(heart.contentItem.symbol, "heart.fill", "a favourite fills the heart");
        compare(findChild(toolbar, "detail").text, host.player.detail);
    }

    function test_toolbarDisplayCentredOrNarrow() {
        const host = createTemporaryObject(toolbarComponent, testCase);
        const display = findChild(host.toolbar, "display");
        compare(display.x, 280);
        compare(display.width, 440);
        verify(findChild(host.toolbar, "scrubber").visible);
        host.width = 700;
        verify(host.toolbar.layout.isNarrow);
        compare(display.x, 148);
        compare(display.x + display.width / 2, 350, "narrow, still centred in the window");
        verify(!findChild(host.toolbar, "scrubber").visible, "narrow: no scrubber");
        verify(!findChild(host.toolbar, "shuffle").visible, "narrow: the heart alone");
        verify(findChild(host.toolbar, "progressLine").visible);
        const frame = host.toolbar.displayFrame;
        const topLeft = display.mapToItem(null, 0, 0);
        compare(frame.x, topLeft.x, "the display frame is in window coordinates");
        compare(frame.width, display.width);
    }

    function test_scrubberReadsThePositionOnlyWhileAdvancing() {
        const host = createTemporaryObject(toolbarComponent, testCase);
        const player = host.player;
        const scrubber = findChild(host.toolbar, "scrubber");
        player.positionSeconds = 30;
        tryVerify(() => scrubber.positionSeconds === 30, 2000, "read every 250 ms while playing");
        const readsWhilePlaying = player.positionReads;
        tryVerify(() => player.positionReads > readsWhilePlaying + 1, 2000);

        player.setState("paused");
        const readsWhenPaused = player.positionReads;
        player.positionSeconds = 50;
        wait(600);
        compare(player.positionReads, readsWhenPaused, "no reads while paused");
        compare(scrubber.positionSeconds, 30, "the position read when playback stopped stays");
    }

    function test_aSeekWhilePausedShowsAtOnce() {
        const host = createTemporaryObject(toolbarComponent, testCase);
        const player = host.player;
        const scrubber = findChild(host.toolbar, "scrubber");
        player.setState("paused");
        player.positionSeconds = 20;
        host.seeks += 1;
        compare(scrubber.positionSeconds, 20, "the seek row reads the new position at once");
        compare(scrubber.frame.elapsedText, "0:20");

        // Narrow, the progress line follows the seek as well.
        host.width = 700;
        const line = findChild(host.toolbar, "progressLine");
        tryVerify(() => line.visible);
        const fill = findChild(line, "progressFill");
        const before = fill.width;
        player.positionSeconds = player.duration / 2;
        host.seeks += 1;
        verify(fill.width > before, "the line moved on to the new position");
    }

    function test_playOnListChoicesAndRules() {
        const list = createTemporaryObject(playOnComponent, testCase);
        const chose = spy(list, "choose");
        const device = spy(list, "chooseDevice");
        const speaker = spy(list, "speakerMode");
        waitForRendering(list);
        const rows = [findChild(findChild(list, "entry:A"), "player"), findChild(findChild(list, "entry:B"), "player")];
        compare(findChild(rows[0], "detail").text, "\u266a Song");
        verify(!findChild(rows[1], "detail").visible, "nothing playing: one line");
        verify(findChild(rows[0], "rule").visible, "a switch follows the chosen row");
        verify(!findChild(rows[1], "rule").visible, "the last row ends the list");
        clickItem(rows[1]);
        compare(chose.signalArguments[0][0], "B");
        clickItem(findChild(list, "device"));
        compare(device.count, 1);
        const toggle = findChild(findChild(list, "entry:A"), "speakerMode");
        verify(toggle.visible);
        clickItem(findChild(toggle, "switch"));
        compare(speaker.signalArguments[0][0], "A");
        compare(speaker.signalArguments[0][1], false);

        list.isChoosing = true;
        clickItem(rows[1]);
        compare(chose.count, 1, "no second choice while one is under way");
        list.phase = "localNetworkDenied";
        const message = findChild(list, "message");
        verify(message.visible);
        compare(message.text,
                "Finding players needs the Avahi daemon. Start it on this computer to find players.");
        verify(!findChild(message, "messageButton").visible, "no settings page to open");
        list.phase = "searching";
        verify(findChild(list, "spinner").visible);
        verify(!message.visible);
    }

    // However the inputs disagree, the list ticks one row at most: the chosen player before this computer.
    function test_playOnListTicksOneRow_data() {
        return [
            {tag: "player chosen, device still marked", device: true, chosen: [true, false], ticked: "A"},
            {tag: "two players marked", device: false, chosen: [true, true], ticked: "A"},
            {tag: "second player chosen", device: false, chosen: [false, true], ticked: "B"},
            {tag: "this computer", device: true, chosen: [false, false], ticked: "device"},
            {tag: "nothing chosen", device: false, chosen: [false, false], ticked: ""},
        ];
    }
    function test_playOnListTicksOneRow(data) {
        const list = createTemporaryObject(playOnComponent, testCase);
        list.isDeviceChosen = data.device;
        list.players = [{id: "A", name: "Living room", isChosen: data.chosen[0], speakerMode: true},
                        {id: "B", name: "Kitchen", isChosen: data.chosen[1], speakerMode: false}];
        const rows = {device: findChild(list, "device"), A: findChild(findChild(list, "entry:A"), "player"),
                      B: findChild(findChild(list, "entry:B"), "player")};
        const ticked = Object.keys(rows).filter(key => findChild(rows[key], "mark").symbol === "checkmark");
        compare(ticked.join(","), data.ticked);
        for (const id of ["A", "B"])
            compare(findChild(findChild(list, "entry:" + id), "speakerMode").visible, id === data.ticked,
                    "only the ticked player shows its speaker mode");
    }

    function test_playerColumnPlacesItsChildren() {
        const host = createTemporaryObject(columnComponent, testCase);
        const column = host.column;
        tryCompare(column, "coverSide", 340);
        const cover = findChild(column, "cover");
        compare(cover.width, 340);
        compare(cover.x, 130);
        compare(findChild(column, "texts").width, 420, "no fold: the controls are at most 420 wide");
        host.height = 484;
        tryCompare(column, "coverSide", 484 - 180 - 3 * 16, 1000, "shorter: the cover shrinks first");
        compare(column.gap, 16);
        column.maxCover = 100;
        tryCompare(column, "coverSide", 100);
    }

    function test_huggingColumnHugsItsChild() {
        const column = createTemporaryObject(huggingComponent, testCase);
        tryCompare(column, "implicitWidth", 120, 1000, "not following the offer: at least the minimum");
        column.followsOffer = true;
        column.offer = 300;
        tryCompare(column, "implicitWidth", 80, 1000, "a narrow child's own width");
        column.offer = 50;
        tryCompare(column, "implicitWidth", 50);
        compare(column.implicitHeight, 30);
    }

    function test_coverZoomCoversTheContent() {
        const zoom = createTemporaryObject(zoomComponent, testCase);
        const input = findChild(zoom, "input");
        input.forceActiveFocus();
        verify(input.activeFocus);
        verify(!zoom.underneath.OstrelEnvironment.isCovered);
        zoom.isPresented = true;
        verify(!input.activeFocus, "opening takes the keyboard focus");
        verify(zoom.underneath.OstrelEnvironment.isCovered);
        verify(!zoom.layerItem.OstrelEnvironment.isCovered, "the cover itself is not covered");
        verify(!findChild(zoom, "toolbarItem").visible, "cover-aware toolbar items step aside");
        verify(zoom.state.isMounted);
        tryCompare(zoom, "expansion", 1);
        compare(zoom.fade, 1);
        zoom.isPresented = false;
        verify(!zoom.layerItem.enabled, "closing: clicks reach the page underneath");
        verify(findChild(zoom, "toolbarItem").visible);
        tryVerify(() => !zoom.state.isMounted, 2000);
        compare(zoom.expansion, 0);
    }
}
