import QtQuick
import Ostrel.UI

// A page whose screen is not built yet: its title and one line saying what it will show.
Item {
    id: root
    property string title
    property string note

    OstrelPageChrome.title: title

    Column {
        x: 24
        y: 16 + root.OstrelEnvironment.safeInsets.top
        width: root.width - 48
        spacing: 8
        Text {
            objectName: "pageTitle"
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font: OstrelFont.pageTitle
            color: OstrelColor.ink
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: root.note
            textFormat: Text.PlainText
            font: OstrelFont.note
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
