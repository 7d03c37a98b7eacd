import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The body of an About document: its headings (headline, read as headings) and paragraphs (body,
// wrapping, never cut), spaced as the blocks model says, then "View on the Web" when the document has
// an https address of its own.
Column {
    id: root
    // "privacy" or "support".
    property string document: "privacy"

    AboutBlocksModel {
        id: blocks
        document: root.document
    }

    Repeater {
        model: blocks
        delegate: Item {
            id: block
            required property bool isHeading
            required property string text
            required property int topPadding
            width: root.width
            height: topPadding + label.implicitHeight + (isHeading ? 4 : 0)
            Text {
                id: label
                y: block.topPadding
                width: parent.width
                text: block.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: block.isHeading ? OstrelFont.headline : OstrelFont.body
                color: OstrelColor.ink
                Accessible.role: block.isHeading ? Accessible.Heading : Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Item {
        objectName: "viewOnTheWeb"
        visible: blocks.webAddress.toString() !== ""
        width: webButton.implicitWidth
        height: visible ? 28 + webButton.implicitHeight : 0
        OstrelGlassButton {
            id: webButton
            y: 28
            text: "View on the Web"
            onClicked: Qt.openUrlExternally(blocks.webAddress)
        }
    }
}
