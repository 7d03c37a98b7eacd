import QtQuick
import Ostrel.UI

// Tells a screen reader what starts playing: when a new track starts while the window is active, a
// notification that reads its title and artist ("Salt Wind, The Tidewater Band") shows for a few
// seconds, out of sight, and a reader speaks it as it shows, once per track. A track is known by its
// title and detail line; nothing is told while the window is not active or when nothing plays.
// Shuffle and Repeat are told as they change, whichever way they changed (a shortcut, a check box,
// the menu): "Shuffle on", "Repeat one" (OstrelAnnouncer); not the modes a session starts with.
Item {
    id: root
    required property var player
    readonly property bool hasTrack: player !== null && player.hasTrack
    readonly property string trackKey: hasTrack ? player.title + "\n" + (player.detail ?? "") : ""
    // What the last announcement was about.
    property string toldKey: ""
    property string told: ""

    width: 1
    height: 1
    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: told

    // The title and artist change together: looked at once the change is complete.
    onTrackKeyChanged: Qt.callLater(root.announce)

    readonly property string shuffleSpoken: player !== null ? OstrelSpoken.shuffle(player.isShuffled) : ""
    readonly property string repeatSpoken: player !== null ? OstrelSpoken.repeat(player.repeatSymbol, player.isRepeating) : ""
    // The modes are told from a moment after the session's restored ones were read.
    property bool modesRead: false
    Timer {
        interval: 1500
        running: true
        onTriggered: root.modesRead = true
    }
    onShuffleSpokenChanged: tellMode(shuffleSpoken)
    onRepeatSpokenChanged: tellMode(repeatSpoken)
    function tellMode(spoken) {
        if (root.modesRead && root.Window.window && root.Window.window.active)
            OstrelAnnouncer.say(spoken);
    }

    function announce() {
        if (root.trackKey === "" || root.trackKey === root.toldKey)
            return;
        root.toldKey = root.trackKey;
        if (!root.Window.window || !root.Window.window.active)
            return;
        root.told = root.player.artist ? root.player.title + ", " + root.player.artist : root.player.title;
        root.visible = false;
        root.visible = true;
        hide.restart();
    }

    Timer {
        id: hide
        interval: 4000
        onTriggered: root.visible = false
    }
}
