import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The frame of the pages behind the home row headings: the page title over a grid of the row's whole
// list (`model`, one `delegate` per item, `columns` across), 24 in from the sides and 16 from the top
// and bottom. No load state, notice or waiting mark of its own: an empty list is an empty grid. The grid
// is one Tab stop stepped by the arrows, Home and End (the cards' keys come up to it).
Item {
    id: root
    property string title
    property alias model: grid.model
    property alias delegate: grid.delegate
    property int columns: 1
    readonly property alias tileWidth: grid.tileWidth

    OstrelPageChrome.title: title

    Text {
        id: heading
        objectName: "pageTitle"
        x: 24
        y: 16 + root.OstrelEnvironment.safeInsets.top
        width: root.width - 48
        // Set, not implicit: an implicit alignment follows the text's own direction and would keep a
        // Latin title at the left of a mirrored window.
        horizontalAlignment: Text.AlignLeft
        text: root.title
        textFormat: Text.PlainText
        font: OstrelFont.pageTitle
        color: OstrelColor.ink
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    OstrelGrid {
        id: grid
        objectName: "grid"
        // Right to left the tiles flow from the grid's right edge and leave a row's spare room at the
        // leading side: the grid moves over by it, so the tiles stand 24 from the leading edge.
        x: LayoutMirroring.enabled ? 24 + cellWidth - tileWidth : 24
        anchors.top: heading.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: root.width - 48
        columns: root.columns
        Keys.onPressed: event => {
            const focus = grid.Window.window ? grid.Window.window.activeFocusItem : null;
            event.accepted = !!focus && grid.inCell(focus) && grid.stepFocus(focus, event);
        }
    }
}
