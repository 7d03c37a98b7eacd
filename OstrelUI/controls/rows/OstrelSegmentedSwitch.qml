import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A capsule switch over a list of choices: one segment per entry of `choices` ({value, label,
// symbol?}), sharing the width, the selected one (value equal to `selection`) in bold white on
// OstrelColor.segmentFill. A selection equal to no choice leaves every segment unselected. Emits
// chosen(value) on every click, also on the selected segment.
Rectangle {
    id: root
    property var choices: []
    property var selection
    signal chosen(var value)

    implicitHeight: 28 + 4
    implicitWidth: segments.implicitWidth + 4
    radius: height / 2
    color: OstrelColor.fill

    Row {
        id: segments
        x: 2
        y: 2
        width: root.width - 4
        height: root.height - 4
        Repeater {
            model: root.choices
            AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === root.selection
                objectName: "segment" + index
                width: segments.width / Math.max(1, root.choices.length)
                height: segments.height
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.selected: selected
                onClicked: root.chosen(modelData.value)

                background: Rectangle {
                    radius: height / 2
                    color: segment.selected ? OstrelColor.segmentFill
                                            : segment.hovered ? OstrelColor.tableHover : "transparent"
                    OstrelFocusRing {
                        shown: segment.visualFocus
                        cornerRadius: parent.height / 2
                    }
                }
                contentItem: Item {
                    opacity: segment.down ? 0.7 : segment.enabled ? 1 : 0.45
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        OstrelSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !!segment.modelData.symbol
                            symbol: segment.modelData.symbol || ""
                            size: OstrelFont.note.pixelSize + 2
                            color: label.color
                        }
                        Text {
                            id: label
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            font.family: OstrelFont.note.family
                            font.pixelSize: OstrelFont.note.pixelSize
                            font.weight: segment.selected ? Font.Bold : Font.Normal
                            color: segment.selected ? OstrelColor.ink : OstrelColor.inkSecondary
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
}
