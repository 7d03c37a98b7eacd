import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The window's pop-up menu: a Menu on a raised panel of the window (a neutral grey a step lighter than
// the wash, rounded 8, the toolbar's thin light border and a soft shadow), kept 8 from the window's
// edges, with white items in the window's typeface and dimmed disabled items. The item under the
// pointer or the keyboard is marked by the rows' selection fill, rounded and inset from the panel's
// sides as far as the panel's padding is from its top, so it follows the panel's corners.
// The panel is the same in both colour schemes, as the window's cards and bars are. Use it wherever a Menu would go;
// its items, actions and sub-menus are an ordinary Menu's. When it opens, its first enabled item takes
// the keyboard (so a screen reader reads it and the arrows start there); when it closes, the keyboard
// goes back where it was.
Menu {
    id: menu

    onOpened: {
        for (let index = 0; index < count; ++index) {
            const entry = itemAt(index);
            if (entry && entry.enabled && entry.highlighted !== undefined) {
                currentIndex = index;
                return;
            }
        }
    }

    // How far the highlight stands in from the panel's sides; the panel's padding above the first item
    // and below the last is the same, so the first item's highlight meets the panel's top as it meets
    // its sides.
    readonly property real highlightInset: 5

    margins: 8
    topPadding: highlightInset
    bottomPadding: highlightInset
    // Its items are set in the window's typeface (the body style), not the controls' fallback one,
    // 12 in from the panel's sides (the style's items stand 6 in), over the menu's own highlight.
    font: OstrelFont.body
    function insetItems() {
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i);
            if (item && item.text !== undefined && item.leftPadding !== undefined) {
                item.leftPadding = 12;
                item.rightPadding = 12;
                if (item.highlighted !== undefined && (!item.background || item.background.objectName !== "menuHighlight"))
                    item.background = highlightComponent.createObject(item, {entry: item});
            }
        }
    }
    onCountChanged: insetItems()
    Component.onCompleted: insetItems()

    // An item's highlight: the rows' selection fill (stronger while pressed), inset from the panel's
    // sides, radius 4 (the panel's 8 less its inset, rounded up, so the corners run alongside).
    Component {
        id: highlightComponent
        Rectangle {
            property Item entry
            objectName: "menuHighlight"
            x: menu.highlightInset
            y: 1
            width: entry ? entry.width - 2 * menu.highlightInset : 0
            height: entry ? entry.height - 2 : 0
            implicitWidth: 200
            implicitHeight: 40
            radius: 4
            color: !entry || !entry.enabled ? "transparent"
                 : entry.down ? OstrelColor.outline
                 : entry.highlighted ? OstrelColor.tableSelection : "transparent"
        }
    }
    // Read by every item and separator of the menu (and of its sub-menus, which are OstrelMenus too).
    palette.window: OstrelColor.menuFill
    palette.base: OstrelColor.menuFill
    palette.windowText: OstrelColor.ink
    palette.text: OstrelColor.ink
    palette.buttonText: OstrelColor.ink
    palette.brightText: OstrelColor.ink
    palette.highlightedText: OstrelColor.ink
    palette.light: OstrelColor.tableSelection
    palette.midlight: OstrelColor.outline
    palette.mid: OstrelColor.rule
    palette.dark: OstrelColor.toolbarStroke
    palette.highlight: OstrelColor.accent
    palette.disabled.windowText: OstrelColor.inkSecondary
    palette.disabled.text: OstrelColor.inkSecondary
    palette.disabled.buttonText: OstrelColor.inkSecondary

    background: Item {
        id: panel
        objectName: "menuPanel"
        implicitWidth: 200
        implicitHeight: 40
        // A soft shadow: rings of falling strength around the panel, a little lower than it.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                x: -(index + 1)
                y: -(index + 1) + 2
                width: panel.width + 2 * (index + 1)
                height: panel.height + 2 * (index + 1)
                radius: 8 + index + 1
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.28 - 0.06 * index)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: OstrelColor.menuFill
            border.width: 1
            border.color: OstrelColor.toolbarStroke
        }
    }
}
