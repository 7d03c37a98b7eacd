import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The sort menu of list pages: a glyph button ("arrow.up.arrow.down") that opens the title, the sort
// orders (`choices`: [{value, label}], the current one checked) and, when `hasDownloadedOnly`, the
// "Downloaded only" switch. The glyph turns filled and pale green while the list differs from its
// default: a sort other than `defaultChoice`, or the downloaded-only filter on. Read as `title` with
// the current order's name as its value. Emits chosen(value) and downloadedOnlyToggled(isOn).
ToolButton {
    id: control
    property string title
    property var choices: []
    property var defaultChoice
    property var selection
    property bool hasDownloadedOnly: false
    property bool downloadedOnly: false
    signal chosen(var value)
    signal downloadedOnlyToggled(bool isOn)

    readonly property bool active: selection !== defaultChoice || (hasDownloadedOnly && downloadedOnly)
    readonly property string selectionLabel: {
        for (const choice of choices) {
            if (choice.value === selection)
                return choice.label;
        }
        return "";
    }

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: title
    Accessible.description: selectionLabel
    onClicked: menu.open()

    contentItem: OstrelSymbol {
        objectName: "glyph"
        symbol: control.active ? "arrow.up.arrow.down.circle.fill" : "arrow.up.arrow.down"
        size: 18
        color: control.active ? OstrelColor.accentInk : OstrelColor.ink
        opacity: control.down ? 0.7 : control.enabled ? 1 : 0.45
    }
    background: Rectangle {
        radius: width / 2
        color: control.hovered ? OstrelColor.tableHover : "transparent"
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.width / 2
        }
    }

    OstrelChoiceMenu {
        id: menu
        objectName: "menu"
        y: control.height
        header: control.title
        choices: control.choices
        selection: control.selection
        onChosen: value => control.chosen(value)

        MenuSeparator {
            visible: control.hasDownloadedOnly
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            objectName: "downloadedOnly"
            visible: control.hasDownloadedOnly
            height: visible ? implicitHeight : 0
            text: qsTr("Downloaded only")
            checkable: true
            checked: control.downloadedOnly
            onTriggered: control.downloadedOnlyToggled(checked)
        }
    }
}
