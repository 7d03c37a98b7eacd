import QtQuick
import Ostrel.UI

// A notice card: the symbol in the warm highlight over the title (semibold) and the message, on a
// rounded box (radius 14) of OstrelColor.fill across the whole width, padded 16. Read as one element.
Rectangle {
    id: root
    property string symbol
    property string title
    property string message

    implicitWidth: 320
    implicitHeight: Math.max(glyph.implicitHeight, texts.implicitHeight) + 32
    radius: 14
    color: OstrelColor.fill
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + message

    // Mirrored in a right-to-left window: the symbol at the right, the texts aligned to it.
    OstrelSymbol {
        id: glyph
        anchors.left: parent.left
        anchors.leftMargin: 16
        y: 16
        symbol: root.symbol
        size: OstrelFont.cardTitle.pixelSize + 4
        color: OstrelColor.highlight
    }
    Column {
        id: texts
        anchors.left: glyph.right
        anchors.leftMargin: 16
        y: 16
        width: root.width - glyph.width - 48
        spacing: 2
        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.title
            font.family: OstrelFont.downloadsBody.family
            font.pixelSize: OstrelFont.downloadsBody.pixelSize
            font.weight: Font.DemiBold
            color: OstrelColor.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Text {
            objectName: "message"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.message
            font: OstrelFont.note
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
