import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A section heading of the sidebar: the title upper-cased in 11-pt heavy secondary ink (a button when
// `opens`), an optional plus button ("New playlist") at the trailing end, and a rule under it.
Item {
    id: root
    property string title
    property bool opens: false
    property bool adds: false
    signal open()
    signal add()

    implicitWidth: 200
    implicitHeight: 8 + titleRow.height + 4 + 1 + 4
    Accessible.role: Accessible.Heading
    Accessible.name: title

    Item {
        id: titleRow
        x: 8
        y: 8
        width: parent.width - 16
        height: 16

        AbstractButton {
            id: titleButton
            objectName: "headingTitle"
            enabled: root.opens
            focusPolicy: root.opens ? Qt.TabFocus : Qt.NoFocus
            // Anchored rather than placed, so that right to left it stands at the right, clear of "+".
            anchors.left: parent.left
            // A title that opens nothing is only the heading's text, not a button.
            Accessible.ignored: !root.opens
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(label.implicitWidth, parent.width - 16)
            height: parent.height
            text: root.title
            Accessible.name: root.title
            background: null
            contentItem: Text {
                id: label
                text: root.title.toUpperCase()
                font.family: OstrelFont.sidebarHeading.family
                font.pixelSize: OstrelFont.sidebarHeading.pixelSize
                font.weight: OstrelFont.sidebarHeading.weight
                font.letterSpacing: 0.8
                color: OstrelColor.inkSecondary
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                OstrelFocusRing { shown: titleButton.visualFocus; cornerRadius: 4 }
            }
            onClicked: root.open()
        }
        AbstractButton {
            id: plus
            objectName: "newPlaylist"
            visible: root.adds
            focusPolicy: Qt.TabFocus
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            text: "New playlist"
            Accessible.name: "New playlist"
            background: null
            contentItem: OstrelSymbol {
                symbol: "plus"
                size: 11
                font.weight: Font.Black
                color: OstrelColor.inkSecondary
                OstrelFocusRing { shown: plus.visualFocus; cornerRadius: 4 }
            }
            onClicked: root.add()
        }
    }
    Rectangle {
        x: 8
        y: titleRow.y + titleRow.height + 4
        width: parent.width - 16
        height: 1
        color: OstrelColor.rule
    }
}
