import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// An artist of a genre page's leading pane: the round photo (44) and the name in one line, at least
// 44 high; a click opens the artist's page, a right click, the Menu key and Shift+F10 offer the
// artist's one menu. A delegate of the genre's artist rows (roles name, photoItem, photoTag, form).
ItemDelegate {
    id: row
    required property string name
    required property var photoItem
    required property var photoTag
    required property var form
    property LibraryNavigator navigator: null
    property QueueActions queueActions: null

    function open() {
        if (row.navigator)
            row.navigator.openRoute("artist", row.form);
    }

    implicitHeight: Math.max(44, 44 + topPadding + bottomPadding)
    topPadding: 4
    bottomPadding: 4
    leftPadding: 0
    rightPadding: 0
    hoverEnabled: false
    background: null
    onClicked: open()
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: open()

    contentItem: Row {
        spacing: 16
        OstrelArtistPhoto {
            width: 44
            height: 44
            artwork: row.photoItem ? {item: row.photoItem, tag: row.photoTag} : null
            name: row.name
        }
        Text {
            width: Math.max(0, row.availableWidth - 44 - 16 - 8)
            horizontalAlignment: Text.AlignLeft
            anchors.verticalCenter: parent.verticalCenter
            text: row.name
            textFormat: Text.PlainText
            font: OstrelFont.rowTitle
            color: OstrelColor.ink
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            event.accepted = artistMenu.menu !== null;
            artistMenu.popupAt(row.width / 2, row.height / 2);
        }
    }
    QueueContextMenu {
        id: artistMenu
        queueActions: row.queueActions
        reference: row.form ? JSON.stringify({artist: {_0: row.form}}) : ""
    }
}
