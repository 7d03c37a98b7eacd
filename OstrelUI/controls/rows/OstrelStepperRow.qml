import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A number changed in steps: the owner's value text and a capsule with "minus" and "plus". A button is
// enabled only while its step keeps the value within lower...upper; a step that is not a positive
// number disables both. Emits edited(value) with the stepped value; both buttons follow the value the
// owner then binds in. The title and the value text are read with the buttons, as their description
// ("Fade length, 6 s").
OstrelSettingsRow {
    id: root
    property real value: 0
    property real lower: 0
    property real upper: 1
    property real step: 1
    property string valueText
    signal edited(real value)

    readonly property bool canDecrease: OstrelControls.canDecrease(value, lower, upper, step)
    readonly property bool canIncrease: OstrelControls.canIncrease(value, lower, upper, step)

    showsRule: true
    hidesText: true
    readonly property string spokenValue: [title, valueText].filter(part => part !== "").join(", ")

    DigitText {
        objectName: "valueText"
        Accessible.ignored: true
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        text: root.valueText
        font: OstrelFont.note
        color: OstrelColor.inkSecondary
    }
    Rectangle {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: 81
        height: 28
        radius: 14
        color: OstrelColor.fill
        clip: true

        Row {
            anchors.fill: parent
            OstrelStepButton {
                objectName: "decrease"
                symbol: "minus"
                Accessible.name: qsTr("Shorter")
                Accessible.description: root.spokenValue
                enabled: root.canDecrease
                onClicked: root.edited(root.value - root.step)
            }
            Rectangle {
                width: 1
                height: parent.height
                color: OstrelColor.rule
            }
            OstrelStepButton {
                objectName: "increase"
                symbol: "plus"
                Accessible.name: qsTr("Longer")
                Accessible.description: root.spokenValue
                enabled: root.canIncrease
                onClicked: root.edited(root.value + root.step)
            }
        }
    }
}
