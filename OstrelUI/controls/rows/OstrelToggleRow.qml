import QtQuick
import Ostrel.UI

// A settings row with a switch at its end. The title is drawn once (the switch's own label is not
// drawn; it names the switch for assistive technology). The row's texts are read with the switch: the
// title as its name, the detail and `note` (an explanation drawn elsewhere, a footnote) as its
// description. Emits toggled(isOn) when the user flips it.
// `beforeSwitch` holds items drawn just before the switch (a drag grip), so the switch stays at the
// row's end, in line with the switches of the other rows.
OstrelSettingsRow {
    id: root
    property bool isOn: false
    property alias beforeSwitch: before.data
    property string note
    signal toggled(bool isOn)

    hidesText: true

    Row {
        id: before
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
    OstrelSwitch {
        objectName: "switch"
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        Accessible.description: [root.detail, root.note].filter(part => part !== "").join(". ")
        checked: root.isOn
        onToggled: root.toggled(checked)
    }
}
