import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import Ostrel.UI

// A pop-up menu of choices ({value, label}), the one equal to `selection` checked; an optional
// non-interactive `header` line first. Emits chosen(value).
OstrelMenu {
    id: menu
    property var choices: []
    property var selection
    property string header
    signal chosen(var value)

    MenuItem {
        visible: menu.header !== ""
        height: visible ? implicitHeight : 0
        enabled: false
        text: menu.header
    }
    Instantiator {
        model: menu.choices
        delegate: MenuItem {
            required property var modelData
            text: modelData.label
            checkable: true
            checked: modelData.value === menu.selection
            onTriggered: menu.chosen(modelData.value)
        }
        onObjectAdded: (index, object) => menu.insertItem(index + 1, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
