import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The mini player's now-playing button: the 40-wide cover and the title over a second line (the
// device that plays, then " · " and the artist; or the artist alone), all one click target that opens
// Now Playing. The text column hugs the title between `minTextWidth` and `maxTextWidth`, following the
// width offered (`textOffer`) when `followsOffer`. Right to left the lines stand at the cover's side
// (the right), the second line's parts in mirrored order, cut at their left end.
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
                                                  (root.hasPlayerName ? 14 + device.spacing + deviceMetrics.advanceWidth
                                                                        + (root.hasArtist ? separatorMetrics.advanceWidth + 2 * device.spacing : 0)
                                                                      : 0)
                                                  + artistMetrics.advanceWidth))
                implicitHeight: lines.implicitHeight
                TextMetrics {
                    id: titleMetrics
                    text: root.title
                    font: OstrelFont.miniPlayerTitle
                }
                TextMetrics {
                    id: deviceMetrics
                    text: root.hasPlayerName ? root.playerName : ""
                    font.family: OstrelFont.miniPlayerDetail.family
                    font.pixelSize: OstrelFont.miniPlayerDetail.pixelSize
                    font.bold: true
                }
                TextMetrics {
                    id: separatorMetrics
                    text: separator.text
                    font: OstrelFont.miniPlayerDetail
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
                        // The device (glyph, name and the separator before the artist) at the leading
                        // edge, its parts in mirrored order right to left: gaps of the row's own, not
                        // spaces in the texts, so that they stay between the parts.
                        Row {
                            id: device
                            objectName: "device"
                            visible: root.hasPlayerName
                            x: root.mirrored ? parent.width - width : 0
                            spacing: 3
                            OstrelSymbol {
                                symbol: "airplayaudio"
                                size: OstrelFont.miniPlayerDetail.pixelSize
                                color: OstrelColor.accentInk
                            }
                            Text {
                                objectName: "playerName"
                                text: root.hasPlayerName ? root.playerName : ""
                                font.family: OstrelFont.miniPlayerDetail.family
                                font.pixelSize: OstrelFont.miniPlayerDetail.pixelSize
                                font.bold: true
                                color: OstrelColor.inkSecondary
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                            }
                            Text {
                                id: separator
                                objectName: "separator"
                                visible: root.hasArtist
                                text: "\u00b7"
                                font: OstrelFont.miniPlayerDetail
                                color: OstrelColor.inkSecondary
                                textFormat: Text.PlainText
                                // Only a mark between the parts: a screen reader need not spell it out.
                                Accessible.ignored: true
                            }
                        }
                        Text {
                            id: artistText
                            objectName: "artist"
                            readonly property real deviceWidth: root.hasPlayerName ? device.width + device.spacing : 0
                            x: root.mirrored ? 0 : deviceWidth
                            width: Math.max(parent.width - deviceWidth, 0)
                            visible: root.hasArtist
                            horizontalAlignment: Text.AlignLeft
                            text: root.hasArtist ? root.artist : ""
                            font: OstrelFont.miniPlayerDetail
                            color: OstrelColor.inkSecondary
                            elide: OstrelControls.trailingElide(text, root.mirrored)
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
