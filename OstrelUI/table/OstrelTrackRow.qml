import QtQuick
import Ostrel.UI

// One row of the track table, recycled by its list: a track (banded every other track row, a
// rounded hover mark, a rounded selection with its outline, all starting after the gutter; one cell
// per column), a disc heading ("DISC 2" over a rule, with the song count and length at the right), a
// block heading (the table's blockHeading, with the block's accessory beside its tracks) or a
// spacer. A press selects, a double click plays, a right click asks for the track's menu, and a drag
// carries the dragged tracks. With `editControls` (an editor's table) each track row leads with a
// remove button in the table's edit margin and ends with a drag handle in the trailing one.
Item {
    id: row
    required property int index
    required property string rowKind
    required property real rowHeight
    required property int offset
    required property var number
    required property string trackID
    required property string title
    required property var cells
    required property bool selected
    required property bool banded
    required property bool favourite
    required property string headingTitle
    required property string headingSummary
    required property string blockID
    required property int blockIndex
    required property real accessorySize
    required property string accessibleName

    required property TrackTableModel table
    required property TrackColumnModel columns
    property real gutter: 0
    property string playingID: ""
    property bool canRemove: false
    property bool canReorder: false
    property bool editControls: false
    property real editMargin: 0
    property Component blockHeading: null
    property Component blockAccessory: null

    signal pressedRow(int row, int modifiers)
    signal menuRequested(var track, int row)

    readonly property bool isTrack: rowKind === "track"
    readonly property bool hovered: isTrack && table !== null && table.hoverRow === index
    readonly property bool playing: isTrack && playingID !== "" && trackID === playingID

    height: rowHeight
    z: rowKind === "block" ? 1 : 0
    // Right to left the row mirrors with the header: columns from the right edge, the gutter at the right.
    readonly property bool mirrored: LayoutMirroring.enabled
    // The x of a span `spanWidth` wide that starts `leadingX` from the leading edge.
    function placed(leadingX, spanWidth) {
        return mirrored ? width - leadingX - spanWidth : leadingX;
    }
    // The current row of the list has the focus while the list has it (a focus scope).
    focus: ListView.isCurrentItem
    activeFocusOnTab: false
    // A row the list keeps for reuse is out of view and out of use: a screen reader must not find it
    // (nor the track it showed before a removal).
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false
    Accessible.ignored: pooled
    Accessible.role: isTrack ? Accessible.Row : Accessible.NoRole
    Accessible.name: isTrack ? accessibleName : ""
    Accessible.focusable: isTrack
    Accessible.selectable: isTrack
    Accessible.selected: isTrack && selected

    function trackValue() {
        return table.trackAt(index);
    }

    // Track rows.
    Rectangle {
        visible: row.isTrack && row.banded
        x: row.mirrored ? 0 : row.gutter
        width: Math.max(row.width - row.gutter, 0)
        height: row.height
        color: OstrelColor.tableBand
    }
    Rectangle {
        visible: row.hovered && !row.selected
        x: row.mirrored ? 0 : row.gutter
        width: Math.max(row.width - row.gutter, 0)
        height: row.height
        radius: 4
        color: OstrelColor.tableHover
    }
    Rectangle {
        visible: row.isTrack && row.selected
        x: (row.mirrored ? 0 : row.gutter) + 0.5
        y: 0.5
        width: Math.max(row.width - row.gutter - 1, 0)
        height: row.height - 1
        radius: 4
        color: OstrelColor.tableSelection
        border.color: OstrelColor.tableSelectionEdge
        border.width: 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: row.isTrack
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: row.isTrack ? dragProxy : null
        drag.threshold: 6
        onEntered: row.table.hoverRow = row.index
        onExited: if (row.table.hoverRow === row.index) row.table.hoverRow = -1
        onPressed: mouse => {
            if (mouse.button === Qt.RightButton && row.selected)
                return;
            row.pressedRow(row.index, mouse.modifiers);
        }
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.menuRequested(row.trackValue(), row.index);
        }
        onDoubleClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                row.table.playRow(row.index);
        }
    }
    Item {
        id: dragProxy
        width: 1
        height: 1
        Drag.active: area.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
        Drag.keys: ["dev.tolvane.ostrel.tracks", "dev.tolvane.ostrel.table-rows"]
        Drag.mimeData: Drag.active ? row.table.dragData(row.index) : ({})
    }
    // Text cells: one painted item lays out the row's texts once and keeps them (the number column's
    // glyphs and the favourite column are items of their own, over it).
    TrackCells {
        id: cellTexts
        objectName: "cells"
        visible: row.isTrack
        width: row.width
        height: row.height
        columns: row.columns
        // Rows other than tracks have no cells (an empty list).
        cells: row.cells
        number: row.isTrack ? String(row.number) : ""
        showsNumber: !row.hovered && !row.playing
        playing: row.playing
        mirrored: row.mirrored
    }
    Item {
        id: numberCell
        // -1 once the columns are gone (the table is being torn down before its rows).
        readonly property int revision: row.columns ? row.columns.revision : -1
        visible: revision >= 0 && row.isTrack && row.columns.shows("number")
        x: revision < 0 ? 0 : row.placed(row.columns.xOf("number") + 8 + revision * 0, width)
        width: revision < 0 ? 0 : Math.max(row.columns.widthOf("number") - 16 + revision * 0, 0)
        height: row.height
        OstrelSymbol {
            visible: row.playing || row.hovered
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            symbol: row.hovered ? "play.fill" : "music.note"
            size: 11
            color: row.hovered ? OstrelColor.ink : OstrelColor.accentInk
            Accessible.name: row.hovered ? "Play" : ""
            MouseArea {
                anchors { fill: parent; margins: -4 }
                enabled: row.hovered
                onClicked: row.table.playRow(row.index)
            }
        }
    }
    // The heart keeps its place in its column; on hover "…" stands before it.
    Row {
        readonly property int revision: row.columns ? row.columns.revision : -1
        visible: revision >= 0 && row.isTrack && (row.favourite || row.hovered) && row.columns.shows("favourite")
        layoutDirection: Qt.RightToLeft
        x: revision < 0 ? 0 : row.placed(row.columns.xOf("favourite") + 8 + revision * 0, width)
        width: revision < 0 ? 0 : Math.max(row.columns.widthOf("favourite") - 16 + revision * 0, 0)
        height: row.height
        Item {
            objectName: "heartCell"
            width: 22
            height: parent.height
            OstrelSymbol {
                anchors.centerIn: parent
                symbol: OstrelControls.litSymbol("heart", row.favourite)
                size: 11
                color: row.favourite ? OstrelColor.accentInk : OstrelColor.ink
                Accessible.name: row.favourite ? "Remove from Favourites" : "Add to Favourites"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: row.table.toggleFavourite(row.index)
            }
        }
        Item {
            width: 22
            height: parent.height
            visible: row.hovered
            OstrelSymbol {
                anchors.centerIn: parent
                symbol: "ellipsis"
                size: 11
                Accessible.name: "More"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: row.menuRequested(row.trackValue(), row.index)
            }
        }
    }

    // The editor's controls: remove at the leading edge, the drag handle (the whole row drags) at the
    // trailing one.
    Item {
        objectName: "removeControl"
        visible: row.isTrack && row.editControls
        enabled: row.canRemove
        x: row.placed(row.gutter - row.editMargin, row.editMargin)
        width: row.editMargin
        height: row.height
        opacity: enabled ? 1 : 0.4
        OstrelSymbol {
            anchors.centerIn: parent
            symbol: "minus.circle"
            size: 16
            // The tables are always dark: the destructive red lightened to stand out on them.
            color: Qt.lighter(OstrelColor.destructive, 1.6)
        }
        Accessible.role: Accessible.Button
        // Named only in an editor's table: other rows read no title for it as they are rebound.
        Accessible.name: row.editControls ? "Remove " + row.title : ""
        Accessible.onPressAction: row.table.removeRow(row.index)
        MouseArea {
            anchors.fill: parent
            onClicked: row.table.removeRow(row.index)
        }
    }
    Item {
        objectName: "dragHandle"
        visible: row.isTrack && row.editControls
        x: row.placed(row.width - row.editMargin, row.editMargin)
        width: row.editMargin
        height: row.height
        opacity: row.canReorder ? 1 : 0.4
        OstrelSymbol {
            anchors.centerIn: parent
            symbol: "line.3.horizontal"
            size: 16
            color: OstrelColor.inkSecondary
        }
    }

    // Disc headings.
    Loader {
        active: row.rowKind === "heading"
        anchors.fill: parent
        // The title at the leading edge and the summary at the trailing one, both mirrored right to
        // left (a set alignment mirrors; the one inferred from "DISC 1" would stay at the left).
        sourceComponent: Item {
            Text {
                anchors { left: parent.left; right: summary.left; bottom: rule.top; leftMargin: 8; rightMargin: 12; bottomMargin: 4 }
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.headingTitle
                font.family: OstrelFont.discHeading.family
                font.pixelSize: OstrelFont.discHeading.pixelSize
                font.weight: OstrelFont.discHeading.weight
                font.letterSpacing: 0.8
                color: OstrelColor.ink
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            Rectangle {
                id: rule
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: OstrelColor.rule
            }
            Text {
                id: summary
                anchors { right: parent.right; bottom: parent.bottom; rightMargin: 8; bottomMargin: 5 }
                horizontalAlignment: Text.AlignRight
                text: row.headingSummary
                font: OstrelFont.browserCaption
                color: OstrelColor.inkSecondary
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
    }

    // Block headings and their accessories.
    Loader {
        active: row.rowKind === "block" && row.blockHeading !== null
        anchors.fill: parent
        sourceComponent: row.blockHeading
        property string blockID: row.blockID
        property int blockIndex: row.blockIndex
    }
    Loader {
        active: row.rowKind === "block" && row.blockAccessory !== null
        x: row.placed(24, width)
        y: 14
        width: row.accessorySize
        height: row.accessorySize
        sourceComponent: row.blockAccessory
        property string blockID: row.blockID
        property int blockIndex: row.blockIndex
    }
}
