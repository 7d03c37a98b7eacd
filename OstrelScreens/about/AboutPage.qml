import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// One About document as a full page: its body at most 600 wide at the leading edge, scrolling.
Flickable {
    id: root
    property string document: "privacy"

    contentHeight: body.height + 32
    clip: true
    ScrollBar.vertical: ScrollBar {}

    AboutDocumentView {
        id: body
        x: 24
        y: 16
        width: Math.min(600, root.width - 48)
        document: root.document
    }
}
