import QtQuick

// Scrolls `flickable` along one axis so that what takes the keyboard focus inside `content` shows
// whole, `margin` from the edges: the focused item itself, or with `byChild` the child of `content`
// that holds it. Nothing moves while the content fits.
//
//     OstrelFocusReveal { flickable: scroll; content: column; margin: 16 }
//     OstrelFocusReveal { flickable: shelf; content: row; margin: 24; horizontal: true; byChild: true }
Connections {
    required property Flickable flickable
    required property Item content
    property real margin: 0
    property bool horizontal: false
    property bool byChild: false

    target: flickable ? flickable.Window.window : null
    function onActiveFocusItemChanged() {
        const focus = target.activeFocusItem;
        let shown = null;
        for (let up = focus; up && !shown; up = up.parent) {
            if (up.parent === content)
                shown = byChild ? up : focus;
        }
        const view = horizontal ? flickable.width : flickable.height;
        const extent = horizontal ? flickable.contentWidth : flickable.contentHeight;
        if (!shown || extent <= view + 0.5)
            return;
        const at = shown.mapToItem(flickable.contentItem, 0, 0);
        const start = (horizontal ? at.x : at.y) - margin;
        const end = start + (horizontal ? shown.width : shown.height) + 2 * margin;
        const position = horizontal ? flickable.contentX : flickable.contentY;
        let next;
        if (start < position)
            next = Math.max(0, start);
        else if (end > position + view)
            next = Math.max(0, Math.min(extent - view, end - view));
        else
            return;
        if (horizontal)
            flickable.contentX = next;
        else
            flickable.contentY = next;
    }
}
