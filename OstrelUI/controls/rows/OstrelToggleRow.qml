import QtQuick
import Ostrel.UI

// A settings row with a switch at its end. The title is drawn once (the switch's own label is not
// drawn; it names the switch for assistive technology). Emits toggled(isOn) when the user flips it.
// `beforeSwitch` holds items drawn just before the switch (a drag grip), so the switch stays at the
// row's end, in line with the switches of the other rows.
OstrelSettingsRow {
    id: root
    property bool isOn: false
    property alias beforeSwitch: before.data
    signal toggled(bool isOn)

    Row {
        id: before
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
    OstrelSwitch {
        objectName: "switch"
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        checked: root.isOn
        onToggled: root.toggled(checked)
    }
}
