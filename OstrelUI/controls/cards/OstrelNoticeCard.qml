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

    OstrelSymbol {
        id: glyph
        x: 16
        y: 16
        symbol: root.symbol
        size: OstrelFont.cardTitle.pixelSize + 4
        color: OstrelColor.highlight
    }
    Column {
        id: texts
        x: glyph.x + glyph.width + 16
        y: 16
        width: root.width - x - 16
        spacing: 2
        Text {
            width: parent.width
            text: root.title
            font.family: OstrelFont.downloadsBody.family
            font.pixelSize: OstrelFont.downloadsBody.pixelSize
            font.weight: Font.DemiBold
            color: OstrelColor.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Text {
            width: parent.width
            text: root.message
            font: OstrelFont.note
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
