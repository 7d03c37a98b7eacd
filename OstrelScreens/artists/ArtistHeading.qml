import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The heading of the artist on screen in the artists browser: the photo, the name with the summary
// beside it (under it in the rail shell), "Radio" and "Shuffle"; under it the notice of a radio or
// shuffle that found nothing.
Column {
    id: root
    required property ArtistsBrowserModel model
    property var photo: null
    readonly property bool isRail: OstrelEnvironment.shell === OstrelShell.rail

    Item {
        width: root.width
        height: 52
        Row {
            id: line
            x: 24
            width: parent.width - 48
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            // What the name and the summary may take: the row less the photo, the buttons and the gaps.
            // They are cut short at their end when the window is narrow, so the buttons stay in it.
            readonly property real room: Math.max(0, width - 36 - 4 - radio.width - shuffle.width - 4 * spacing)
            OstrelArtistPhoto {
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                artwork: root.photo
                name: root.model.selectedArtistName
            }
            Grid {
                anchors.verticalCenter: parent.verticalCenter
                columns: root.isRail ? 1 : 2
                columnSpacing: 4
                verticalItemAlignment: Grid.AlignVCenter
                Text {
                    id: artistName
                    objectName: "artistName"
                    width: Math.min(implicitWidth, line.room)
                    text: root.model.selectedArtistName
                    textFormat: Text.PlainText
                    font: OstrelFont.artistName
                    color: OstrelColor.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "artistSummary"
                    width: Math.min(implicitWidth, root.isRail ? line.room : Math.max(0, line.room - artistName.width - 4))
                    text: root.model.artistSummary
                    textFormat: Text.PlainText
                    font: OstrelFont.small
                    color: OstrelColor.inkSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item {
                width: 4
                height: 1
            }
            OstrelGlassButton {
                id: radio
                anchors.verticalCenter: parent.verticalCenter
                text: "Radio"
                symbol: "dot.radiowaves.left.and.right"
                onClicked: root.model.radio()
            }
            OstrelGlassButton {
                id: shuffle
                anchors.verticalCenter: parent.verticalCenter
                text: "Shuffle"
                symbol: "shuffle"
                onClicked: root.model.shuffleArtist()
            }
        }
    }
    PlainLine {
        width: root.width
        visible: root.model.notice !== ""
        text: root.model.notice
        isNotice: true
    }
}
