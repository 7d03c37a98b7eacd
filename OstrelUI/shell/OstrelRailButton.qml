import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A button of the icon rail: the tab's 16-pt symbol in a 40 × 32 frame, pale green on a rounded fill
// when selected; the tab's title is its tooltip (beside the button) and its spoken name.
AbstractButton {
    id: root
    property string title
    property string symbol
    property bool isSelected: false

    focusPolicy: Qt.TabFocus
    implicitWidth: 40
    implicitHeight: 32
    text: title
    Accessible.name: title
    Accessible.selected: isSelected
    hoverEnabled: true

    // Beside the button, on the page's side: above it, the tip would cover the button over it.
    ToolTip {
        objectName: "railTip"
        visible: root.hovered && root.title !== ""
        text: root.title
        delay: 600
        x: root.mirrored ? -width - 6 : root.width + 6
        y: (root.height - height) / 2
    }

    background: Rectangle {
        radius: 6
        color: root.isSelected ? OstrelColor.fill : "transparent"
        OstrelFocusRing { shown: root.visualFocus; cornerRadius: 6 }
    }
    contentItem: OstrelSymbol {
        symbol: root.symbol
        size: OstrelFont.sidebarIcon.pixelSize
        color: root.isSelected ? OstrelColor.accentInk : OstrelColor.ink
    }
}
