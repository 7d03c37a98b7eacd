import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// A track as a row of a library page: the lead (number or cover), the title and optional subtitle,
// the duration and the "…" track menu; a click emits play() (the page decides what plays). A right
// click, the Menu key and Shift+F10 open the same track menu as the "…".
//
//     TrackRow {
//         width: parent.width
//         track: modelData                   // the track's JSON form
//         lead: TrackLead.Number             // or TrackLead.Cover
//         subtitle: modelData.artist ?? ""   // "" for no second line
//         showsDuration: true
//         showsGoToAlbum: false
//         titleLineLimit: 1
//         pointerRow: true                   // the hover layout where the shell allows it
//         actions: session.libraryActions
//         navigator: tabNavigator            // for "Go to album" / "Go to artist"
//         onPlay: …
//     }
//
// Layouts: the pointer layout (pointerRow, sidebar or rail shell): the lead 28 (number; "play.fill"
// while hovered) or a 32 cover, the title block, the heart and the 28-point "…" shown (and taking
// clicks) only while the pointer is over the row, a rounded hover fill and a rule along the bottom;
// the hover clears when the shell changes. The compact layout (otherwise): the lead 28 or a 44 cover,
// the title block, the duration and an always-visible 44-point "…"; no heart, no hover look. The
// current track's title is in accent ink and semibold; its number gives way to the playing bars, its
// cover gets the bars over a backdrop.
Item {
    id: root
    property var track: null
    property int lead: TrackLead.Number
    property string subtitle
    property bool showsDuration: false
    property bool showsGoToAlbum: false
    property int titleLineLimit: 1
    property bool pointerRow: false
    property LibraryActions actions: null
    property LibraryNavigator navigator: null
    signal play()

    readonly property int shell: OstrelEnvironment.shell
    readonly property bool isPointer: pointerRow && shell !== OstrelShell.tabs
    readonly property bool isCover: lead === TrackLead.Cover
    readonly property bool isCurrent: actions !== null && track !== null && track.id !== undefined
                                      && actions.playingID !== "" && actions.playingID === track.id.rawValue
    readonly property bool isPlaying: actions !== null && actions.isPlaying
    readonly property bool favourite: {
        if (!actions || !track)
            return false;
        void actions.revision;
        return actions.isFavourite(track);
    }
    readonly property string durationText: showsDuration && track ? LibraryLayout.trackTime(track.duration) : ""
    property bool isHovering: false
    readonly property alias menuButton: menuButton

    onShellChanged: isHovering = false
    objectName: "trackRow"
    implicitHeight: isPointer ? Math.max(28, label.implicitHeight + (isCover ? 4 : 8))
                              : Math.max(44, label.implicitHeight + 8)

    HoverHandler {
        enabled: root.isPointer
        onHoveredChanged: root.isHovering = hovered && root.isPointer
    }

    Rectangle {
        objectName: "hoverFill"
        anchors.fill: parent
        visible: root.isPointer
        radius: 6
        color: OstrelColor.fill
        opacity: root.isHovering ? 0.5 : 0
    }
    Rectangle {
        objectName: "rule"
        visible: root.isPointer
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: OstrelColor.rule
    }

    Item {
        id: content
        x: root.isPointer ? 12 : 0
        width: root.width - 2 * x
        height: root.height

        AbstractButton {
            id: playButton
            objectName: "playButton"
            anchors.left: parent.left
            anchors.right: root.isPointer ? heart.left : menuButton.left
            anchors.rightMargin: root.isPointer ? 8 : 0
            height: parent.height
            focusPolicy: Qt.StrongFocus
            onClicked: root.play()
            Accessible.role: Accessible.Button
            Accessible.name: root.track ? root.track.title : ""
            Accessible.onPressAction: root.play()

            contentItem: Row {
                id: label
                spacing: 16
                Item {
                    id: leadBox
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.isCover ? (root.isPointer ? 32 : 44) : 28
                    height: root.isCover ? width : numberText.implicitHeight

                    OstrelSymbol {
                        objectName: "hoverPlay"
                        anchors.centerIn: parent
                        visible: !root.isCover && root.isPointer && root.isHovering
                        symbol: "play.fill"
                        size: OstrelFont.caption.pixelSize
                        color: OstrelColor.ink
                    }
                    Text {
                        id: numberText
                        objectName: "number"
                        anchors.centerIn: parent
                        visible: !root.isCover && !root.isCurrent && !(root.isPointer && root.isHovering)
                        text: root.track && root.track.indexNumber !== undefined && root.track.indexNumber !== null
                              ? String(root.track.indexNumber) : ""
                        textFormat: Text.PlainText
                        font: OstrelFont.subheadline
                        color: OstrelColor.inkSecondary
                        Accessible.ignored: true
                    }
                    OstrelPlayingBars {
                        objectName: "numberBars"
                        anchors.centerIn: parent
                        width: 14
                        height: 12
                        visible: !root.isCover && root.isCurrent && !(root.isPointer && root.isHovering)
                        isMoving: root.isPlaying
                    }
                    OstrelCover {
                        objectName: "cover"
                        visible: root.isCover
                        anchors.fill: parent
                        artwork: root.track ? LibraryLayout.coverArtwork(root.track.artwork) : null
                        title: root.track ? root.track.title : ""
                    }
                    Rectangle {
                        objectName: "playingOverlay"
                        visible: root.isCover && root.isCurrent
                        anchors.fill: parent
                        radius: 8
                        color: OstrelColor.playingBackdrop
                        OstrelPlayingBars {
                            anchors.centerIn: parent
                            width: 14
                            height: 12
                            isMoving: root.isPlaying
                        }
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: label.width - leadBox.width - label.spacing
                           - (!root.isPointer && compactDuration.visible ? compactDuration.width + label.spacing : 0)
                    spacing: 2
                    Text {
                        objectName: "title"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: root.track ? root.track.title : ""
                        textFormat: Text.PlainText
                        font.family: OstrelFont.rowTitle.family
                        font.pixelSize: OstrelFont.rowTitle.pixelSize
                        font.weight: root.isCurrent ? Font.DemiBold : OstrelFont.rowTitle.weight
                        color: root.isCurrent ? OstrelColor.accentInk : OstrelColor.ink
                        wrapMode: Text.Wrap
                        maximumLineCount: root.titleLineLimit
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "subtitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        visible: root.subtitle !== ""
                        text: root.subtitle
                        textFormat: Text.PlainText
                        font: OstrelFont.subheadline
                        color: OstrelColor.inkSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Text {
                    id: compactDuration
                    objectName: "compactDuration"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.isPointer && root.durationText !== ""
                    text: root.durationText
                    textFormat: Text.PlainText
                    font: OstrelFont.subheadline
                    color: OstrelColor.inkSecondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            background: Item {
                OstrelFocusRing {
                    shown: playButton.visualFocus
                    cornerRadius: 6
                }
            }

            // A right click, the Menu key and Shift+F10 open the track's menu, the one behind its "…".
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: mouse => menuButton.menu.popup(playButton, mouse.x, mouse.y)
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                    menuButton.menu.popup(playButton, 0, playButton.height);
                    event.accepted = true;
                }
            }
        }

        OstrelHeartButton {
            id: heart
            objectName: "heart"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: durationLabel.visible ? durationLabel.left : menuButton.left
            anchors.rightMargin: 8
            visible: root.isPointer
            isOn: root.favourite
            isLarge: false
            opacity: root.isHovering ? 1 : 0
            enabled: root.isHovering
            onClicked: if (root.actions) root.actions.toggleFavourite(root.track)
        }
        Text {
            id: durationLabel
            objectName: "duration"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: menuButton.left
            anchors.rightMargin: 8
            visible: root.isPointer && root.durationText !== ""
            text: root.durationText
            textFormat: Text.PlainText
            font: OstrelFont.subheadline
            color: OstrelColor.inkSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TrackMenu {
            id: menuButton
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            side: root.isPointer ? 28 : 44
            track: root.track
            actions: root.actions
            navigator: root.navigator
            showsGoToAlbum: root.showsGoToAlbum
            opacity: !root.isPointer || root.isHovering ? 1 : 0
            enabled: !root.isPointer || root.isHovering
        }
    }
}
