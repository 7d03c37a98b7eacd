import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A settings row whose value is chosen from a menu: the row's title and detail, and at its end the
// current choice's label with "chevron.up.chevron.down"; clicking opens a menu of `choices`
// ({value, label}) with the current one checked. Read to assistive technology as "Title, detail" with
// the current label as its value, and `note` (an explanation drawn elsewhere, a footnote) after it.
// Emits chosen(value).
OstrelSettingsRow {
    id: root
    property var choices: []
    property var selection
    property string note
    signal chosen(var value)

    readonly property string selectionLabel: {
        for (const choice of choices) {
            if (choice.value === selection)
                return choice.label;
        }
        return selection === undefined || selection === null ? "" : String(selection);
    }

    hidesText: true
    showsRule: true

    AbstractButton {
        id: button
        objectName: "menuButton"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        implicitWidth: content.implicitWidth
        implicitHeight: 36
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.ComboBox
        Accessible.name: OstrelControls.menuRowAccessibleLabel(root.title, root.detail)
        Accessible.description: [root.selectionLabel, root.note].filter(part => part !== "").join(". ")
        onClicked: menu.open()

        contentItem: Row {
            id: content
            spacing: 8
            opacity: button.down ? 0.7 : 1
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.selectionLabel
                font: OstrelFont.note
                color: OstrelColor.inkSecondary
                textFormat: Text.PlainText
            }
            OstrelSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.up.chevron.down"
                size: OstrelFont.rowDetailStrong.pixelSize + 2
                color: OstrelColor.inkSecondary
            }
        }
        background: Item {
            OstrelFocusRing {
                shown: button.visualFocus
                cornerRadius: 6
            }
        }

        OstrelChoiceMenu {
            id: menu
            y: button.height
            choices: root.choices
            selection: root.selection
            onChosen: value => root.chosen(value)
        }
    }
}
