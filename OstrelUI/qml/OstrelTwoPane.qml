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

    onLeadingChanged: if (leading) leading.parent = leadingSlot
    onTrailingChanged: if (trailing) trailing.parent = trailingSlot

    Item {
        id: leadingSlot
        x: 0
        y: 0
        width: root.layout.sideBySide ? root.layout.leadingSize : root.width
        height: root.layout.stacked ? root.layout.leadingSize : root.height
        // The leading pane does not reach the window's trailing edge.
        OstrelEnvironment.safeInsets: root.layout.sideBySide
            ? ({top: root.OstrelEnvironment.safeInsets.top, leading: root.OstrelEnvironment.safeInsets.leading,
                bottom: root.OstrelEnvironment.safeInsets.bottom, trailing: 0})
            : root.OstrelEnvironment.safeInsets
        onChildrenChanged: {
            for (const child of children)
                child.anchors.fill = leadingSlot;
        }
    }
    Item {
        id: trailingSlot
        visible: root.layout.showsTrailing
        x: root.layout.sideBySide ? root.layout.leadingSize + root.layout.gapSize : 0
        y: root.layout.stacked ? root.layout.leadingSize + root.layout.gapSize : 0
        width: root.layout.sideBySide ? root.layout.trailingSize : root.width
        height: root.layout.stacked ? root.layout.trailingSize : root.height
        onChildrenChanged: {
            for (const child of children)
                child.anchors.fill = trailingSlot;
        }
    }
}
