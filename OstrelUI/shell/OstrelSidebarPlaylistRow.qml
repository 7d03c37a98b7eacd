import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A playlist in the sidebar: the list glyph and the name (bold when selected) in a 28-high row that
// opens the playlist, and a drop target for tracks dragged in this window: while an acceptable drag
// hovers the row shows the full fill with a pale green border; a drop with tracks emits dropped(ids).
// Hover as the sidebar's rows (cleared when the selection changes or the window goes inactive).
AbstractButton {
    id: root
    property string playlistId
    property string name
    property bool isSelected: false
    property bool isHovering: false
    readonly property alias isTargeted: dropTarget.targeted

    signal dropped(var ids)

    focusPolicy: Qt.TabFocus
    text: name
    Accessible.name: name
    Accessible.selected: isSelected
    implicitWidth: 200
    implicitHeight: 28
    leftPadding: 8
    rightPadding: 8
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
    PlaylistDropTarget {
        id: dropTarget
        anchors.fill: parent
        onDropped: ids => root.dropped(ids)
    }

    background: Rectangle {
        radius: 6
        color: dropTarget.targeted || root.isSelected ? OstrelColor.fill
             : (root.isHovering ? Qt.rgba(1, 1, 1, OstrelColor.fill.a * 0.5) : "transparent")
        border.width: dropTarget.targeted ? 1.5 : 0
        border.color: OstrelColor.accentInk
        OstrelFocusRing { shown: root.visualFocus; cornerRadius: 6 }
    }
    contentItem: Row {
        spacing: 12
        OstrelSymbol {
            width: 16
            height: parent.height
            symbol: "line.3.horizontal"
            size: 13
            color: root.isSelected ? OstrelColor.accentInk : OstrelColor.ink
        }
        Text {
            width: parent.width - 28
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            // Set, so that it mirrors right to left: left unset, a Latin title keeps to the left edge.
            horizontalAlignment: Text.AlignLeft
            text: root.name
            font: root.isSelected ? OstrelFont.sidebarRowSelected : OstrelFont.sidebarPlaylist
            color: OstrelColor.ink
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }
}
