import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A row of the sidebar: a 13-pt symbol (pale green when selected), the title (bold when selected) and
// an optional count in secondary ink at the trailing end; 26 high (28 apart in the sidebar's
// groups, the rhythm of the playlist rows), rounded fill when selected and a
// half-strength fill while hovered. The hover fill clears when the row's selection changes or the
// window stops being active, and returns only when the pointer enters anew.
AbstractButton {
    id: root
    property string title
    property string symbol
    property var count: undefined
    property bool isSelected: false
    property real rowHeight: 26
    property bool isHovering: false

    readonly property bool hasCount: count !== undefined && count !== null

    focusPolicy: Qt.TabFocus
    text: title
    Accessible.name: title
    Accessible.description: hasCount ? String(count) : ""
    Accessible.selected: isSelected
    implicitWidth: 200
    implicitHeight: rowHeight
    leftPadding: 8
    rightPadding: 8
    hoverEnabled: false
    onIsSelectedChanged: isHovering = false

    HoverHandler {
        onHoveredChanged: root.isHovering = hovered
    }
    Connections {
        target: root ? root.Window.window : null
        function onActiveChanged() {
            if (!root)
                return;
            if (!root.Window.window.active)
                root.isHovering = false;
        }
    }

    background: Rectangle {
        radius: 6
        color: root.isSelected ? OstrelColor.fill
                               : (root.isHovering ? Qt.rgba(1, 1, 1, OstrelColor.fill.a * 0.5) : "transparent")
        OstrelFocusRing { shown: root.visualFocus; cornerRadius: 6 }
    }
    contentItem: Row {
        spacing: 12
        OstrelSymbol {
            width: 16
            height: parent.height
            symbol: root.symbol
            size: 13
            color: root.isSelected ? OstrelColor.accentInk : OstrelColor.ink
        }
        Text {
            objectName: "title"
            width: parent.width - 28 - (countText.visible ? countText.width + 12 : 0)
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            // Set, so that it mirrors right to left: left unset, a Latin title keeps to the left edge.
            horizontalAlignment: Text.AlignLeft
            text: root.title
            font: root.isSelected ? OstrelFont.sidebarRowSelected : OstrelFont.sidebarRow
            color: OstrelColor.ink
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            // The row reads its title and count itself (name and description).
            Accessible.ignored: true
        }
        // A count stands still, so its digits keep their own widths: in fixed-width cells a narrow "1"
        // stands apart from its neighbour ("1 2").
        Text {
            id: countText
            objectName: "count"
            visible: root.hasCount
            anchors.verticalCenter: parent.verticalCenter
            text: root.hasCount ? String(root.count) : ""
            font: OstrelFont.sidebarCount
            color: OstrelColor.inkSecondary
            textFormat: Text.PlainText
            Accessible.ignored: true
        }
    }
}
