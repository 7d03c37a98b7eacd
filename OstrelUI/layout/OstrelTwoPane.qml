import QtQuick
import Ostrel.UI

// Two panes around the hinge of OstrelEnvironment.fold: side by side beside a vertical hinge (the
// leading pane sized by `split`), above each other around an active horizontal one, else the leading
// pane alone. `split` is {kind: "ratio" | "leading" | "half", value: number}.
Item {
    id: root
    property var split: ({kind: "half"})
    property Item leading: null
    property Item trailing: null

    readonly property var layout: OstrelLayout.twoPane(OstrelEnvironment.fold, split, width, height)

    // The pane views are given as items; each is moved into its slot and fills it.
    function place(pane, slot) {
        if (!pane)
            return;
        pane.parent = slot;
        pane.x = 0;
        pane.y = 0;
        pane.width = Qt.binding(() => slot.width);
        pane.height = Qt.binding(() => slot.height);
    }
    onLeadingChanged: place(leading, leadingSlot)
    onTrailingChanged: place(trailing, trailingSlot)
    Component.onCompleted: {
        place(leading, leadingSlot);
        place(trailing, trailingSlot);
    }

    Item {
        id: leadingSlot
        x: 0
        y: 0
        width: root.layout.sideBySide ? root.layout.leadingSize : root.width
        height: root.layout.stacked ? root.layout.leadingSize : root.height
        // The leading pane does not reach the window's trailing edge.
        OstrelEnvironment.safeInsets: root.layout.sideBySide
            ? OstrelLayout.insets(root.OstrelEnvironment.safeInsets.top, root.OstrelEnvironment.safeInsets.leading,
                                  root.OstrelEnvironment.safeInsets.bottom, 0)
            : root.OstrelEnvironment.safeInsets
    }
    Item {
        id: trailingSlot
        visible: root.layout.showsTrailing
        x: root.layout.sideBySide ? root.layout.leadingSize + root.layout.gapSize : 0
        y: root.layout.stacked ? root.layout.leadingSize + root.layout.gapSize : 0
        width: root.layout.sideBySide ? root.layout.trailingSize : root.width
        height: root.layout.stacked ? root.layout.trailingSize : root.height
    }
}
