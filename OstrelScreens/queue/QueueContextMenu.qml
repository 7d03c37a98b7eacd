import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import Ostrel.UI

// The context menu of a shown collection: "Play next" and "Add to queue". Place it in the item it
// belongs to; a right click there opens it. Entries are offered only when both the session's queue
// actions and the collection's reference (its JSON form) are given; otherwise the menu is empty.
// Emits added(placement) (0 next, 1 end) after asking the queue actions. popupAt(x, y) opens it at a
// point of the area, as a right click there does.
MouseArea {
    id: area
    property var queueActions: null
    property string reference: ""
    readonly property bool offered: queueActions !== null && reference !== ""
    signal added(int placement)

    function add(placement) {
        if (!area.offered)
            return
        area.queueActions.enqueueReference(area.reference, placement)
        area.added(placement)
    }

    function popupAt(x, y) {
        menu.popup(area, x, y)
    }

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: mouse => area.popupAt(mouse.x, mouse.y)

    OstrelMenu {
        id: menu
        objectName: "menu"
        Instantiator {
            model: area.offered
                   ? [{ label: qsTr("Play next"), symbol: "text.line.first.and.arrowtriangle.forward", placement: 0 },
                      { label: qsTr("Add to queue"), symbol: "text.line.last.and.arrowtriangle.forward", placement: 1 }]
                   : []
            delegate: MenuItem {
                id: entry
                required property var modelData
                objectName: modelData.placement === 0 ? "playNext" : "addToQueue"
                text: modelData.label
                onTriggered: area.add(modelData.placement)
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData.label
                Accessible.onPressAction: entry.triggered()
                contentItem: Row {
                    spacing: 8
                    OstrelSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: entry.modelData.symbol
                        size: 16
                        color: OstrelColor.ink
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        font: OstrelFont.body
                        color: OstrelColor.ink
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
