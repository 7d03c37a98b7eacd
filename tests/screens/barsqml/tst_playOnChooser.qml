import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The "Play on" chooser over a model set by hand: the search's phases on the test clock, found players
// while discovery is refused, the Avahi message without a button, and the choices it passes on; a
// button's chooser washed in the window's palette.
TestCase {
    id: testCase
    name: "PlayOnChooser"
    width: 400
    height: 500
    visible: true
    when: windowShown

    Component {
        id: chooserComponent
        PlayOnContent {
            model: PlayOnModel {
                deviceName: "Study computer"
                deviceDetail: "This device"
            }
        }
    }

    Component {
        id: buttonHost
        Item {
            property alias button: button
            width: 200
            height: 60
            OstrelEnvironment.washPalette: ({colours: ["#c2502e", "#e0a019", "#3f6fd0"], base: "#7a2a1e"})
            PlayOnButton {
                id: button
                isMini: true
            }
        }
    }

    // The chooser of a toolbar or Now Playing button is washed in the window's palette.
    function test_theChooserOfAButtonTakesTheWindowsWash() {
        const host = createTemporaryObject(buttonHost, testCase);
        verify(host.OstrelEnvironment.washPalette);
        compare(host.button.washPalette, host.OstrelEnvironment.washPalette);
        compare(host.button.popover.contentItem.washPalette, host.OstrelEnvironment.washPalette);
    }

    function test_searchingTurnsToNoneAfterFiveSeconds() {
        const chooser = createTemporaryObject(chooserComponent, testCase);
        const list = findChild(chooser, "list");
        verify(chooser.model.active, "a shown chooser searches");
        compare(list.phase, "searching");
        verify(findChild(list, "spinner").visible);
        TestClock.advance(4900);
        compare(list.phase, "searching");
        TestClock.advance(100);
        compare(list.phase, "none");
        const message = findChild(list, "message");
        verify(message.visible);
        compare(message.text, "No players found. Turn on Available as a player on the other device.");

        chooser.shown = false;
        verify(!chooser.model.active);
        chooser.shown = true;
        compare(list.phase, "searching", "every opening searches for another 5 s");
    }

    function test_playersFoundWhileDeniedAreShown() {
        const chooser = createTemporaryObject(chooserComponent, testCase);
        const list = findChild(chooser, "list");
        chooser.model.discoveryRefused = true;
        compare(list.phase, "localNetworkDenied");
        const message = findChild(list, "message");
        compare(message.text,
                "Finding players needs the Avahi daemon. Start it on this computer to find players.");
        verify(!findChild(message, "messageButton").visible, "there is no settings page to open");

        chooser.model.players = [{id: "k", name: "Kitchen", isChosen: true, playing: "Song · Band", speakerMode: false},
                                 {id: "s", name: "Study", isChosen: false}];
        compare(list.phase, "players");
        verify(!message.visible);
        const kitchen = findChild(findChild(list, "entry:k"), "player");
        verify(kitchen.visible);
        compare(kitchen.title, "Kitchen");
        verify(findChild(findChild(list, "entry:k"), "speakerMode").visible, "the chosen row has its switch");
        verify(!findChild(findChild(list, "entry:s"), "speakerMode").visible);

        mouseClick(findChild(findChild(list, "entry:s"), "player"));
        wait(400); // not a double click
        mouseClick(findChild(list, "device"));
        compare(chooser.model.calls, ["choose s", "chooseDevice"]);
    }

    function test_rowsAreDisabledWhileAChoiceIsUnderWay() {
        const chooser = createTemporaryObject(chooserComponent, testCase);
        const list = findChild(chooser, "list");
        chooser.model.players = [{id: "k", name: "Kitchen", isChosen: false}];
        chooser.model.isChoosing = true;
        mouseClick(findChild(findChild(list, "entry:k"), "player"));
        compare(chooser.model.calls, []);
    }
}
