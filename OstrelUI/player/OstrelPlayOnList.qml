import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// Where music plays: this computer's row, the "Players" heading and, by `phase`, the players found
// (a speaker-mode switch under the chosen one when its mode is known), a message, or nothing while
// searching (the heading's spinner turns); then, when `showsAirPlay`, the "AirPlay & Bluetooth" row.
// `players` is a list of {id, name, playing, isChosen, speakerMode} (playing and speakerMode may be
// undefined). One row at most is ticked: a listed player that is chosen, else this computer when
// `isDeviceChosen`. While `isChoosing` every row is disabled. `phase`: "searching", "players", "none" or
// "localNetworkDenied" (discovery is not usable: on Linux that means no Avahi daemon to ask, and there
// is no system page to open, so the message offers no button).
Column {
    id: root
    property string deviceName
    property string deviceSymbol: "laptopcomputer"
    property string deviceDetail
    property bool isDeviceChosen: false
    property var players: []
    property string phase: "searching"
    property bool showsAirPlay: false
    property bool isChoosing: false

    signal chooseDevice()
    signal choose(string id)
    signal speakerMode(string id, bool on)
    signal airPlay()

    function has(value) {
        return value !== undefined && value !== null;
    }
    // The first listed player that is chosen (the one ticked), or -1.
    readonly property int chosenIndex: {
        if (phase !== "players" || !players)
            return -1;
        for (let i = 0; i < players.length; ++i) {
            if (players[i].isChosen)
                return i;
        }
        return -1;
    }

    width: 320

    OstrelPlayOnRow {
        objectName: "device"
        width: root.width
        enabled: !root.isChoosing
        symbol: root.deviceSymbol
        title: root.deviceName
        detail: root.deviceDetail
        isChosen: root.isDeviceChosen && root.chosenIndex < 0
        showsRule: true
        onClicked: root.chooseDevice()
    }
    Item {
        width: root.width
        height: heading.implicitHeight + 18
        Text {
            id: heading
            objectName: "heading"
            y: 16
            text: "Players".toUpperCase()
            font.family: OstrelFont.sectionLabel.family
            font.pixelSize: OstrelFont.sectionLabel.pixelSize
            font.weight: OstrelFont.sectionLabel.weight
            font.letterSpacing: 0.8
            color: OstrelColor.inkSecondary
            textFormat: Text.PlainText
        }
        OstrelSpinner {
            objectName: "spinner"
            anchors.right: parent.right
            anchors.verticalCenter: heading.verticalCenter
            width: 16
            height: 16
            color: OstrelColor.inkSecondary
            running: root.phase === "searching"
            visible: running
        }
    }
    Repeater {
        model: root.phase === "players" ? root.players : []
        Column {
            required property var modelData
            required property int index
            readonly property bool hasSwitch: index === root.chosenIndex && root.has(modelData.speakerMode)
            objectName: "entry:" + modelData.id
            width: root.width
            OstrelPlayOnRow {
                objectName: "player"
                width: root.width
                enabled: !root.isChoosing
                symbol: "hifispeaker"
                title: modelData.name
                detail: root.has(modelData.playing) ? "\u266a " + modelData.playing : undefined
                isChosen: index === root.chosenIndex
                showsRule: OstrelPlayerLayout.playerRowHasRule(index, root.players.length, root.showsAirPlay,
                                                               parent.hasSwitch)
                onClicked: root.choose(modelData.id)
            }
            OstrelToggleRow {
                objectName: "speakerMode"
                visible: parent.hasSwitch
                x: 44
                width: root.width - 44
                title: "Speaker mode"
                isOn: root.has(modelData.speakerMode) && modelData.speakerMode
                showsRule: OstrelPlayerLayout.switchHasRule(index, root.players.length, root.showsAirPlay)
                onToggled: isOn => root.speakerMode(modelData.id, isOn)
            }
        }
    }
    OstrelPlayOnMessage {
        objectName: "message"
        visible: root.phase === "none" || root.phase === "localNetworkDenied"
        width: root.width
        text: root.phase === "none" ? "No players found. Turn on Available as a player on the other device."
                                    : "Finding players needs the Avahi daemon. Start it on this computer to find players."
        showsRule: root.showsAirPlay
    }
    OstrelPlayOnRow {
        objectName: "airPlay"
        visible: root.showsAirPlay
        width: root.width
        enabled: !root.isChoosing
        symbol: "airplayaudio"
        title: "AirPlay & Bluetooth"
        showsChevron: true
        onClicked: root.airPlay()
    }
}
