import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The toolbar player's centre display: a rounded translucent panel with the cover tile, the title,
// the detail line and (centred) the seek row and the favourite, shuffle and repeat buttons; narrow, the
// texts align leading, only the heart stays and a thin progress line runs along the bottom. The title
// and the detail line give up their trailing end when they do not fit: the left one right to left.
// Without a track it shows the dimmed brand mark and takes no clicks. A click opens Now Playing; a secondary
// click shows the caller's `menu` (a Menu component). Read aloud, the display is a button named by
// the title and the detail line (artist and album), whose press opens Now Playing; with a track it is
// in the Tab chain (Return, Enter and Space press it).
Item {
    id: root
    Accessible.role: Accessible.Button
    Accessible.name: !hasTrack ? "" : detailText !== undefined ? title + ", " + detailText : title
    Accessible.description: hasTrack ? "Open Now Playing" : ""
    Accessible.focusable: hasTrack
    Accessible.onPressAction: if (hasTrack) open()
    activeFocusOnTab: hasTrack
    property bool hasTrack: false
    property var artwork: null
    property string title
    property var detail: undefined
    property var playerName: undefined
    property bool isPlaying: false
    property bool isShuffled: false
    property string repeatSymbol: "repeat"
    property bool isRepeating: false
    property bool isFavourite: false
    property var duration: undefined
    property var position: function () { return 0; }
    // Raised by every seek: the seek row and the progress line read the position again.
    property int seekCount: 0
    property bool isNarrow: false
    property Component menu: null

    signal open()
    signal shuffle()
    signal repeat()
    signal favourite()
    signal seek(real seconds)

    readonly property var detailText: OstrelPlayerLayout.detailText(playerName, detail)

    component ModeGlyph: AbstractButton {
        id: modeGlyph
        property string symbol
        property bool isLit: false
        // Toggles, checked while lit, as a screen reader reads them (a click toggles the mark before
        // the state it shows follows).
        checkable: true
        checked: isLit
        onToggled: checked = Qt.binding(() => modeGlyph.isLit)
        implicitWidth: 26
        implicitHeight: 26
        focusPolicy: Qt.TabFocus
        Accessible.name: text
        background: null
        contentItem: OstrelSymbol {
            symbol: OstrelControls.litSymbol(modeGlyph.symbol, modeGlyph.isLit)
            size: OstrelFont.displayGlyph.pixelSize
            font.weight: OstrelFont.displayGlyph.weight
            color: modeGlyph.isLit ? OstrelColor.accentInk : OstrelColor.tableNumber
            OstrelFocusRing { shown: modeGlyph.visualFocus; cornerRadius: width / 2 }
        }
    }

    // The panel: fill, clip, border.
    Rectangle {
        id: panel
        anchors.fill: parent
        radius: 8
        color: OstrelColor.toolbarFill
        clip: true

        // A bar of its own along the bottom, clear of the rounded corners: its track shows the whole
        // length, so the played part reads as progress rather than as a stray underline.
        Item {
            id: progressLine
            objectName: "progressLine"
            visible: root.isNarrow && root.hasTrack
            property real fraction: 0
            function update() {
                fraction = OstrelTime.scrubberFrame(Number(root.position()), root.duration, undefined).fraction;
            }
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 3
            x: panel.radius
            width: parent.width - 2 * panel.radius
            height: 2
            Component.onCompleted: update()
            onVisibleChanged: update()
            Rectangle {
                objectName: "progressTrack"
                anchors.fill: parent
                radius: 1
                color: OstrelColor.rule
            }
            Rectangle {
                objectName: "progressFill"
                LayoutMirroring.enabled: false
                width: parent.width * parent.fraction
                height: parent.height
                radius: 1
                color: OstrelColor.ink
            }
            Connections {
                target: root
                function onSeekCountChanged() { progressLine.update(); }
            }
            Timer {
                interval: 500
                repeat: true
                running: parent.visible && root.isPlaying && root.Window.window !== null && root.Window.window.visible
                onTriggered: parent.update()
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: OstrelColor.toolbarStroke
    }
    OstrelFocusRing {
        shown: root.activeFocus
        cornerRadius: 8
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.hasTrack
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton) {
                root.open();
            } else if (root.menu) {
                const menu = root.menu.createObject(root);
                menu.closed.connect(menu.destroy);
                menu.popup();
            }
        }
    }

    // Nothing playing: the resting brand mark in white, dimmed and decorative.
    PavrinMark {
        objectName: "idleMark"
        visible: !root.hasTrack
        anchors.centerIn: parent
        width: 28
        height: 28
        // Dimmed, yet at 3:1 or more on the display's glass.
        opacity: 0.45
        pose: Pavrin.stillPose
        palette: "silhouette"
        Accessible.ignored: true
    }

    Row {
        visible: root.hasTrack
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 8

        Rectangle {
            objectName: "tile"
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 4
            color: OstrelColor.fill
            OstrelSymbol {
                anchors.centerIn: parent
                visible: root.artwork === null || root.artwork === undefined
                symbol: "music.note"
                size: OstrelFont.smallGlyph.pixelSize
                color: OstrelColor.inkSecondary
            }
            LoadedArtwork {
                anchors.fill: parent
                visible: root.artwork !== null && root.artwork !== undefined
                artwork: root.artwork
                title: root.title
                cornerRadius: 4
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36 - modes.width - 2 * parent.spacing
            Text {
                objectName: "title"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                // Centred, three lines share the 44-high panel: each line is cut to its font's size,
                // so that the block leaves room at both borders (the time labels stand about 5 above
                // the lower one in the window, as far as the title below the upper).
                height: root.isNarrow ? implicitHeight : Math.ceil(font.pixelSize)
                verticalAlignment: Text.AlignVCenter
                text: root.title
                font: OstrelFont.displayTitle
                color: OstrelColor.ink
                horizontalAlignment: root.isNarrow ? Text.AlignLeft : Text.AlignHCenter
                elide: OstrelControls.trailingElide(text, root.LayoutMirroring.enabled)
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Text {
                objectName: "detail"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: root.detailText !== undefined
                width: parent.width
                height: root.isNarrow ? implicitHeight : Math.ceil(font.pixelSize)
                verticalAlignment: Text.AlignVCenter
                text: root.detailText !== undefined ? root.detailText : ""
                font: OstrelFont.displayDetail
                color: OstrelColor.inkSecondary
                horizontalAlignment: root.isNarrow ? Text.AlignLeft : Text.AlignHCenter
                elide: OstrelControls.trailingElide(text, root.LayoutMirroring.enabled)
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            OstrelDisplayScrubber {
                objectName: "scrubber"
                visible: !root.isNarrow
                width: parent.width
                position: root.position
                seekCount: root.seekCount
                duration: root.duration
                isAdvancing: root.isPlaying
                onSeek: seconds => root.seek(seconds)
            }
        }
        Row {
            id: modes
            anchors.verticalCenter: parent.verticalCenter
            ModeGlyph {
                objectName: "favourite"
                symbol: "heart"
                text: "Favourite"
                isLit: root.isFavourite
                onClicked: root.favourite()
            }
            ModeGlyph {
                objectName: "shuffle"
                visible: !root.isNarrow
                symbol: "shuffle"
                text: "Shuffle"
                isLit: root.isShuffled
                onClicked: root.shuffle()
            }
            ModeGlyph {
                objectName: "repeat"
                visible: !root.isNarrow
                symbol: root.repeatSymbol
                text: "Repeat"
                isLit: root.isRepeating
                Accessible.description: OstrelControls.repeatModeName(root.repeatSymbol, root.isRepeating)
                onClicked: root.repeat()
            }
        }
    }
}
