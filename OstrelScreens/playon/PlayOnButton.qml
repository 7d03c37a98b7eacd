import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The "Play on" button: the compact glass form (`isMini`, the player bars) or the mode-row form (Now
// Playing), its symbol and light following the output route and the play target. Pressing it asks for
// the chooser (`session.nowPlaying.isPlayOnOpen`); a host button (`isHost`) shows the chooser in a
// popover while that is set (a mini button only while Now Playing is closed) and clears it when the
// popover is dismissed. A button that is not the host never shows a popover and never clears it.
Item {
    id: root
    property var session: null
    property bool isMini: true
    // Whether this button presents the chooser: a Now Playing page tells its buttons (isPlayOnHost);
    // elsewhere every button does.
    property bool isHost: true
    // The chooser's wash: the window's unless given.
    property var washPalette: OstrelEnvironment.washPalette
    // The popover opens below the button (the toolbar band, Now Playing) instead of above (the mini bar).
    property bool opensBelow: !isMini
    // The chooser's model for the face; the popover's content makes its own.
    property PlayOnModel face: session ? session.makePlayOnModel(root) : null

    readonly property var nowPlaying: session ? session.nowPlaying : null
    readonly property bool wantsOpen: nowPlaying !== null && nowPlaying.isPlayOnOpen === true
    readonly property bool showsPopover: isHost && wantsOpen && (!isMini || !nowPlaying.isOpen)
    readonly property alias popover: popover

    implicitWidth: 36
    implicitHeight: 36

    function press() {
        if (root.nowPlaying && root.nowPlaying.isPlayOnOpen !== true)
            root.nowPlaying.isPlayOnOpen = true;
    }

    onShowsPopoverChanged: showsPopover ? popover.open() : popover.close()
    Component.onCompleted: {
        for (let item = root.parent; item; item = item.parent) {
            if (item.isPlayOnHost !== undefined) {
                root.isHost = Qt.binding(() => item.isPlayOnHost);
                break;
            }
        }
        if (showsPopover)
            popover.open();
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.isMini ? miniFace : modeFace
    }
    Component {
        id: miniFace
        OstrelMiniButton {
            objectName: "playOn"
            symbol: root.face ? root.face.symbol : "airplayaudio"
            isLit: root.face ? root.face.isLit : false
            label: "Play on"
            onClicked: root.press()
            Accessible.onPressAction: root.press()
        }
    }
    Component {
        id: modeFace
        OstrelModeButton {
            objectName: "playOn"
            symbol: root.face ? root.face.symbol : "airplayaudio"
            isLit: root.face ? root.face.isLit : false
            label: "Play on"
            onClicked: root.press()
            Accessible.onPressAction: root.press()
        }
    }

    Popup {
        id: popover
        objectName: "playOnPopover"
        padding: 0
        width: 340
        height: content.implicitHeight
        x: (root.width - width) / 2
        y: root.opensBelow ? root.height + 8 : -height - 8
        margins: 8
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: if (root.isHost && root.nowPlaying && root.nowPlaying.isPlayOnOpen === true)
            root.nowPlaying.isPlayOnOpen = false
        background: Rectangle {
            radius: 12
            color: "#1c1c1e"
        }
        contentItem: PlayOnContent {
            id: content
            session: root.session
            washPalette: root.washPalette
            shown: popover.visible
        }
    }
}
