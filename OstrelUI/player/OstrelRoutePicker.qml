import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import Ostrel.UI

// The audio-output picker: a glyph button that opens a menu of the outputs it is given
// (`outputs`: [{id, name}]), the current one checked. The glyph is drawn in `tint`, and in pale green
// while the menu is open. Emits outputChosen(id).
ToolButton {
    id: control
    property color tint: OstrelColor.ink
    property var outputs: []
    property string currentOutput
    signal outputChosen(string id)

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: qsTr("Output")
    onClicked: menu.open()

    contentItem: OstrelSymbol {
        symbol: "airplayaudio"
        size: 18
        color: menu.visible ? OstrelColor.accentInk : control.tint
        opacity: control.down ? 0.7 : 1
    }
    background: Rectangle {
        radius: width / 2
        color: control.hovered ? OstrelColor.fill : "transparent"
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.width / 2
        }
    }

    OstrelMenu {
        id: menu
        objectName: "outputMenu"
        y: control.height
        Instantiator {
            model: control.outputs
            delegate: MenuItem {
                required property var modelData
                text: modelData.name
                checkable: true
                checked: modelData.id === control.currentOutput
                onTriggered: control.outputChosen(modelData.id)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
