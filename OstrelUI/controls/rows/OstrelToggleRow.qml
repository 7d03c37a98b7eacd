import QtQuick
import Ostrel.UI

// A settings row with a switch at its end. The title is drawn once (the switch's own label is not
// drawn; it names the switch for assistive technology). Emits toggled(isOn) when the user flips it.
OstrelSettingsRow {
    id: root
    property bool isOn: false
    signal toggled(bool isOn)

    OstrelSwitch {
        objectName: "switch"
        text: root.title
        checked: root.isOn
        onToggled: root.toggled(checked)
    }
}
