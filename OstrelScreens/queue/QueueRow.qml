import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// One queue row: the row label as a button (`tapped`), and the shared track menu behind an ellipsis
// at the end (`actions`, the session's LibraryActions; `goToAction` opens "Go to album" and "Go to
// artist"; "Remove from Queue" when `removable`). A removable row can be dragged up or down (`moved` with
// the row's centre in scene coordinates when it is let go); Delete removes it. The row's button is one
// entry of the queue's Tab stop; a right click, the Menu key and Shift+F10 on it open the track menu.
Item {
    id: root
    property var entry: ({})
    property bool isCurrent: false
    property bool isAutoplay: false
    property bool removable: false
    property LibraryActions actions: null
    property var goToAction: null
    signal tapped()
    signal removed()
    signal moved(real sceneY)

    readonly property alias dragging: drag.active
    readonly property alias rowButton: button

    implicitHeight: Math.max(44, label.implicitHeight + 8)

    Item {
        id: face
        width: root.width
        height: root.height

        AbstractButton {
            id: button
            objectName: "row"
            anchors.left: parent.left
            anchors.right: more.left
            height: parent.height
            text: root.entry.title || ""
            Accessible.role: Accessible.Button
            // "Title, Artist", as the row reads.
            Accessible.name: root.entry.artist ? text + ", " + root.entry.artist : text
            Accessible.onPressAction: root.tapped()
            onClicked: root.tapped()
            Keys.onDeletePressed: if (root.removable)
                root.removed()
            // The Menu key and Shift+F10 open the row's track menu (the one behind its "…") at the row.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                    more.menu.popup(button, 0, button.height);
                    event.accepted = true;
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: mouse => more.menu.popup(button, mouse.x, mouse.y)
            }
            background: Rectangle {
                color: OstrelColor.ink
                opacity: button.hovered || drag.active ? 0.06 : 0
                radius: 6
            }
            contentItem: QueueRowLabel {
                id: label
                track: root.entry
                isCurrent: root.isCurrent
                isAutoplay: root.isAutoplay
                titleLines: 2
            }
        }
        TrackMenu {
            id: more
            objectName: "trackMenu"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            side: 44
            track: root.entry.track ?? null
            actions: root.actions
            goToAction: root.goToAction
            showsGoToAlbum: true
            removeAction: root.removable ? function () { root.removed(); } : null
            label: Component {
                Item {
                    OstrelSymbol {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "ellipsis"
                        color: OstrelColor.inkSecondary
                    }
                }
            }
        }
    }
    DragHandler {
        id: drag
        enabled: root.removable
        target: face
        xAxis.enabled: false
        onActiveChanged: {
            if (active)
                return;
            const centre = root.mapToItem(null, 0, face.y + face.height / 2).y;
            face.y = 0;
            root.moved(centre);
        }
    }
}
