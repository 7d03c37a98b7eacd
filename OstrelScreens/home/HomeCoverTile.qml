import QtQuick
import Ostrel.UI
import Ostrel.Screens

// A cover tile of the home shelves (an album of Recently added, a playlist of Recent playlists): the
// cover `side` wide, the title under it and an optional second line. One button; emits clicked(), also
// from Space when it has the keyboard focus (it takes Tab, as the home's other tiles do). Right to left
// its texts stand at the right, cut at their left end.
Item {
    id: root
    property var artwork: null
    property string title
    property string detail
    property real side: 140
    // The collection's JSON form for the queue context menu, and the session's queue actions.
    property string reference
    property var queueActions: null
    // Where a playlist's editing entries open its page.
    property LibraryNavigator navigator: null
    signal clicked()

    width: side
    height: column.height
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: detail
    Accessible.onPressAction: root.clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()

    Column {
        id: column
        width: root.width
        spacing: 4
        OstrelCover {
            width: root.side
            height: root.side
            artwork: root.artwork
            title: root.title
        }
        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.title
            textFormat: Text.PlainText
            font: OstrelFont.body
            color: OstrelColor.ink
            elide: OstrelControls.trailingElide(text, root.LayoutMirroring.enabled)
            Accessible.ignored: true
        }
        Text {
            objectName: "detail"
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignLeft
            text: root.detail
            textFormat: Text.PlainText
            font: OstrelFont.subheadline
            color: OstrelColor.inkSecondary
            elide: OstrelControls.trailingElide(text, root.LayoutMirroring.enabled)
            Accessible.ignored: true
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    OstrelFocusRing {
        width: root.side
        height: root.side
        shown: root.activeFocus
        cornerRadius: 8
    }
    Keys.onPressed: event => event.accepted = queueMenu.takeKey(event)
    HomeQueueMenu {
        id: queueMenu
        queueActions: root.queueActions
        navigator: root.navigator
        reference: root.reference
    }
}
