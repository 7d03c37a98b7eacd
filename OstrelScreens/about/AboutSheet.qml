import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// An About document in a sheet, 468 by 560, over the colours of the window's wash (always dark): the
// title, the scrolling body, a rule and "Done". Return and Escape close it too.
Popup {
    id: root
    property string document: "privacy"
    // The window wash's palette.
    property var washPalette: null

    signal done()

    modal: true
    // What it covers leaves the keyboard's and a screen reader's reach while it shows.
    CoversWindow { active: root.visible }
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 468
    height: 560
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onClosed: root.done()

    OstrelEnvironment.scheme: OstrelScheme.dark

    background: OstrelSheetPanel {
        washPalette: root.washPalette
    }

    contentItem: FocusScope {
        focus: true
        Keys.onReturnPressed: root.close()
        Keys.onEnterPressed: root.close()

        Text {
            id: title
            objectName: "sheetTitle"
            x: 24
            y: 24
            width: parent.width - 48
            text: blocksTitle.title
            textFormat: Text.PlainText
            font: OstrelFont.pageTitle
            color: OstrelColor.ink
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
            AboutBlocksModel {
                id: blocksTitle
                document: root.document
            }
        }

        Flickable {
            id: scroller
            y: title.y + title.height + 16
            width: parent.width
            height: rule.y - y
            contentHeight: body.height + 16
            clip: true
            ScrollBar.vertical: ScrollBar {}
            AboutDocumentView {
                id: body
                x: 24
                width: scroller.width - 48
                document: root.document
            }
        }

        Rectangle {
            id: rule
            y: footer.y - 1
            width: parent.width
            height: 1
            color: OstrelColor.rule
        }

        Item {
            id: footer
            y: parent.height - height
            width: parent.width
            height: done.implicitHeight + 32
            OstrelGlassButton {
                id: done
                objectName: "doneButton"
                anchors.centerIn: parent
                text: "Done"
                onClicked: root.close()
            }
        }
    }
}
