import QtQuick
import Ostrel.UI

// A mix card: the cover artwork (150 × scale + 72 × (scale − 1) high) with the title over its
// bottom on a darkening gradient, and under it a 72-high band with the artists on a colour of the
// cover's palette (OstrelColor.fill without one). While `artistLineAnswered` is false the band stays,
// with two faint placeholder lines, so the artwork does not jump when the artists arrive; answered
// without artists, the artwork takes the whole height and darkens from its middle. `cardWidth` overrides 260 × scale. Corners of
// 14; lifts under the pointer; read as one element. Right to left (LayoutMirroring, inherited) the title,
// the artists and their placeholder lines stand at the right. Emits clicked().
Item {
    id: root
    property var artwork: null
    property string title
    property var artists: undefined
    property var palette: null
    property bool artistLineAnswered: false
    property var cardWidth: undefined
    signal clicked()

    readonly property var metrics: OstrelEnvironment.metrics
    readonly property bool hasArtists: artists !== undefined && artists !== null
    readonly property bool showsArtistLine: OstrelControls.mixCardShowsArtistLine(artistLineAnswered, hasArtists)
    readonly property real artHeight: metrics.mixCardArtHeight + (showsArtistLine ? 0 : metrics.mixCardCaption)
    readonly property color bandColour: OstrelControls.mixCardBand(palette, OstrelEnvironment.scheme === OstrelScheme.dark)

    implicitWidth: cardWidth === undefined || cardWidth === null ? metrics.mixCardWidth : cardWidth
    implicitHeight: metrics.mixCardArtHeight + metrics.mixCardCaption
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: hasArtists ? title + ", " + artists : title
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 14
        color: OstrelColor.fill
        clip: true

        // Above the artist band the artwork's lower corners stay square: the seam runs straight.
        LoadedArtwork {
            objectName: "artwork"
            width: parent.width
            height: root.artHeight
            artwork: root.artwork
            title: ""
            showsPlaceholder: true
            cornerRadius: 14
            roundedCorners: root.showsArtistLine ? 1 | 2 : 15
        }
        Rectangle {
            visible: !root.showsArtistLine
            width: parent.width
            height: root.artHeight
            radius: 14
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: OstrelColor.playingBackdrop }
            }
        }
        Rectangle {
            anchors.bottom: undefined
            y: root.artHeight - height
            width: parent.width
            height: titleText.implicitHeight + 24
            // Rounded with the card when it ends the card (its top corners are clear anyway).
            radius: root.showsArtistLine ? 0 : 14
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: OstrelColor.playingBackdrop }
            }
            Text {
                id: titleText
                objectName: "title"
                x: 12
                y: 12
                width: parent.width - 24
                horizontalAlignment: Text.AlignLeft
                text: root.title
                font: OstrelFont.tileTitle
                color: OstrelColor.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
        Item {
            objectName: "artistLine"
            visible: root.showsArtistLine
            y: root.artHeight
            width: parent.width
            height: root.metrics.mixCardCaption
            // One layer, rounded with the card below and square at the seam: a band rounded at all four
            // corners that starts 14 above the seam, its top cut off by this clip (a second, square
            // strip over its top would lighten a translucent colour there).
            clip: true
            Rectangle {
                objectName: "artistBand"
                y: -14
                width: parent.width
                height: parent.height + 14
                radius: 14
                color: root.bandColour
            }
            Text {
                objectName: "artists"
                x: 12
                y: 12
                width: parent.width - 24
                height: parent.height - 24
                horizontalAlignment: Text.AlignLeft
                text: root.hasArtists ? root.artists : ""
                font: OstrelFont.caption
                color: Qt.rgba(1, 1, 1, 0.82)
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            // While the artists are asked for: two faint lines where they will show.
            Column {
                objectName: "artistLinePending"
                visible: !root.artistLineAnswered
                x: 12
                y: 14
                width: root.width - 24
                spacing: Math.round(OstrelFont.caption.pixelSize * 0.6)
                Repeater {
                    model: [0.7, 0.45]
                    Rectangle {
                        required property real modelData
                        objectName: "pendingLine"
                        anchors.left: parent ? parent.left : undefined
                        width: (root.width - 24) * modelData
                        height: Math.round(OstrelFont.caption.pixelSize * 0.6)
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, 0.22)
                    }
                }
            }
        }
    }
    OstrelHoverLift {}
    TapHandler {
        onTapped: root.clicked()
    }
    OstrelFocusRing {
        shown: root.activeFocus
        cornerRadius: 14
    }
}
