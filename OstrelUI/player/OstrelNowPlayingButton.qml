import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The mini player's now-playing button: the 40-wide cover and the title over a second line (the
// device that plays, then " · " and the artist; or the artist alone), all one click target that opens
// Now Playing. The text column hugs the title between `minTextWidth` and `maxTextWidth`, following the
// width offered (`textOffer`) when `followsOffer`.
AbstractButton {
    id: root
    property var artwork: null
    property string title
    property var artist: undefined
    property var playerName: undefined
    property real minTextWidth: 120
    property real maxTextWidth: 160
    property bool followsOffer: false
    property var textOffer: undefined

    readonly property bool hasArtist: artist !== undefined && artist !== null
    readonly property bool hasPlayerName: playerName !== undefined && playerName !== null

    focusPolicy: Qt.TabFocus
    text: title
    Accessible.name: title
    implicitWidth: 40 + 12 + texts.implicitWidth
    implicitHeight: 56
    background: null

    contentItem: Item {
        OstrelCover {
            id: cover
            // Anchored, so that it stands at the leading edge right to left too (the texts follow it).
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            artwork: root.artwork
            title: root.title
        }
        HuggingColumn {
            id: texts
            anchors.left: cover.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: implicitWidth
            height: implicitHeight
            minWidth: root.minTextWidth
            maxWidth: root.maxTextWidth
            followsOffer: root.followsOffer
            offer: root.textOffer
            // The natural width comes from the text metrics: a Text's own implicit width is not kept
            // up to date while its arrangement is hidden.
            Item {
                implicitWidth: Math.ceil(Math.max(titleMetrics.advanceWidth,
                                                  (root.hasPlayerName ? deviceMetrics.advanceWidth + 14 : 0)
                                                  + artistMetrics.advanceWidth))
                implicitHeight: lines.implicitHeight
                TextMetrics {
                    id: titleMetrics
                    text: root.title
                    font: OstrelFont.miniPlayerTitle
                }
                TextMetrics {
                    id: deviceMetrics
                    text: " " + (root.hasPlayerName ? root.playerName : "")
                    font.family: OstrelFont.miniPlayerDetail.family
                    font.pixelSize: OstrelFont.miniPlayerDetail.pixelSize
                    font.bold: true
                }
                TextMetrics {
                    id: artistMetrics
                    text: artistText.text
                    font: OstrelFont.miniPlayerDetail
                }
                Column {
                    id: lines
                    width: parent.width
                    // A long title scrolls; the marquee rests while this arrangement is hidden.
                    OstrelMarquee {
                        objectName: "title"
                        width: parent.width
                        text: root.title
                        font: OstrelFont.miniPlayerTitle
                        color: OstrelColor.ink
                    }
                    Item {
                        objectName: "secondLine"
                        visible: root.hasArtist || root.hasPlayerName
                        width: parent.width
                        height: visible ? Math.max(device.implicitHeight, artistText.implicitHeight) : 0
                        implicitWidth: (root.hasPlayerName ? device.implicitWidth : 0) + artistText.implicitWidth
                        Row {
                            id: device
                            visible: root.hasPlayerName
                            OstrelSymbol {
                                symbol: "airplayaudio"
                                size: OstrelFont.miniPlayerDetail.pixelSize
                                color: OstrelColor.accentInk
                            }
                            Text {
                                objectName: "playerName"
                                text: " " + (root.hasPlayerName ? root.playerName : "")
                                font.family: OstrelFont.miniPlayerDetail.family
                                font.pixelSize: OstrelFont.miniPlayerDetail.pixelSize
                                font.bold: true
                                color: OstrelColor.inkSecondary
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                        }
                        Text {
                            id: artistText
                            objectName: "artist"
                            x: root.hasPlayerName ? device.width : 0
                            width: Math.max(parent.width - x, 0)
                            visible: root.hasArtist
                            text: !root.hasArtist ? "" : (root.hasPlayerName ? " \u00b7 " + root.artist : root.artist)
                            font: OstrelFont.miniPlayerDetail
                            color: OstrelColor.inkSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
    OstrelFocusRing { shown: root.visualFocus; cornerRadius: 8 }
}
