import QtQuick
import Ostrel.Screens

// The menu of a home tile or card, made at the first right click: a right click on the item it fills
// opens the collection's menu (QueueContextMenu: the album's, artist's or playlist's one menu) there, as the menu itself would; until
// then the item holds only this catcher, so Home's many tiles are made without a menu each.
//
//     HomeQueueMenu { id: queueMenu; queueActions: root.queueActions; reference: root.reference }
//     Keys.onPressed: event => event.accepted = queueMenu.takeKey(event)   // on the focusable tile
MouseArea {
    id: area
    objectName: "homeQueueMenu"
    property var queueActions: null
    property string reference: ""
    property LibraryNavigator navigator: null

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: mouse => popupAt(mouse.x, mouse.y)

    function popupAt(x, y) {
        menu.active = true;
        menu.item.popupAt(x, y);
    }
    // The menu from the keyboard (the Menu key, Shift+F10) at the item's centre; whether the key was
    // taken.
    function takeKey(event) {
        if (reference === "" || (event.key !== Qt.Key_Menu && !(event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))))
            return false;
        popupAt(width / 2, height / 2);
        return true;
    }
    // Only the tile is read to assistive technology; the menu's entries are menu items once it is open.
    Accessible.ignored: true

    Loader {
        id: menu
        objectName: "queueMenu"
        anchors.fill: parent
        active: false
        sourceComponent: QueueContextMenu {
            // The catcher above takes the clicks; this one only holds the menu.
            acceptedButtons: Qt.NoButton
            queueActions: area.queueActions
            navigator: area.navigator
            reference: area.reference
        }
    }
}
