import QtQuick

// Makes `group` (a shelf, a list) one stop of the Tab chain: Tab from outside enters it on the entry that
// had the keyboard last (the first one at first), the arrow keys of its `orientation` step between its
// entries (mirrored right to left) and stop at its ends, Home and End go to its first and last entry, and
// Tab or Shift+Tab from inside leaves it. The group hands its key presses over:
//
//     Flickable {
//         id: shelf
//         Keys.onPressed: event => event.accepted = tabStop.keyPressed(event)
//         OstrelTabStop { id: tabStop; group: shelf }
//     }
//
// Tab and Shift+Tab from an entry that moves on by itself (a button) are caught as the focus moves.
// An entry is an item in the group that takes Tab (`isEntry` tells otherwise); `step(from, forward)`,
// when given, moves the keyboard itself (a list that makes its rows as they scroll in) and says whether
// it did; such a group leaves Home and End to its own keys.
QtObject {
    id: root
    property Item group: null
    property int orientation: Qt.Horizontal
    property var isEntry: item => item.activeFocusOnTab
    property var step: null
    // The entry that had the keyboard last.
    property Item current: null
    property bool _inside: false
    // Set while an arrow moves the keyboard (with the Tab reason, for the focus ring).
    property bool _stepping: false

    // Whether `item` lies inside the group (not the group itself).
    function holds(item) {
        for (let at = item ? item.parent : null; at; at = at.parent) {
            if (at === root.group)
                return true;
        }
        return false;
    }
    // The entry of the group that `item` is or lies in, or null.
    function entryOf(item) {
        for (let at = item; at && at !== root.group; at = at.parent) {
            if (root.isEntry(at))
                return at;
        }
        return null;
    }
    // The next entry of the group from `from` in the focus chain, or null at the group's end.
    function nextEntry(from, forward) {
        let next = from;
        for (let count = 0; count < 1000; ++count) {
            next = next.nextItemInFocusChain(forward);
            if (!next || next === from || !root.holds(next))
                return null;
            if (root.isEntry(next) && next.visible && next !== root.entryOf(from))
                return next;
        }
        return null;
    }
    // Gives the keyboard to the first item outside the group after it (`forward`) or before it.
    function leave(from, forward) {
        let next = from;
        for (let count = 0; count < 2000; ++count) {
            next = next.nextItemInFocusChain(forward);
            if (!next || next === from)
                return false;
            if (!root.holds(next)) {
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                return true;
            }
        }
        return false;
    }
    // The item that had the keyboard before the last change.
    property Item _previous: null

    // Why `item` took the keyboard from `previous`. A control tells its reason; a plain item (a card)
    // tells none, and takes Tab itself before its group hears the key: its move to the next or the
    // previous item of the focus chain from where the keyboard was (not an arrow's step) is Tab's or
    // Shift+Tab's.
    function reasonOf(item, previous) {
        if (item.focusReason !== undefined)
            return item.focusReason;
        if (!previous || root._stepping)
            return Qt.OtherFocusReason;
        if (previous.nextItemInFocusChain(true) === item)
            return Qt.TabFocusReason;
        if (previous.nextItemInFocusChain(false) === item)
            return Qt.BacktabFocusReason;
        return Qt.OtherFocusReason;
    }
    // A key pressed in the group: true when it was taken.
    function keyPressed(event) {
        const window = root.group ? root.group.Window.window : null;
        const focus = window ? window.activeFocusItem : null;
        if (!focus || !root.holds(focus) || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return false;
        if (event.key === Qt.Key_Tab)
            return root.leave(focus, !(event.modifiers & Qt.ShiftModifier));
        if (event.key === Qt.Key_Backtab)
            return root.leave(focus, false);
        if ((event.key === Qt.Key_Home || event.key === Qt.Key_End) && !root.step) {
            let edge = root.nextEntry(root.group, true);
            for (let next = edge; event.key === Qt.Key_End && next; next = root.nextEntry(next, true))
                edge = next;
            if (edge) {
                root._stepping = true;
                edge.forceActiveFocus(Qt.TabFocusReason);
                root._stepping = false;
            }
            return true;
        }
        const horizontal = root.orientation === Qt.Horizontal;
        const mirrored = horizontal && root.group.LayoutMirroring.enabled;
        let forward;
        if (event.key === (horizontal ? Qt.Key_Right : Qt.Key_Down))
            forward = !mirrored;
        else if (event.key === (horizontal ? Qt.Key_Left : Qt.Key_Up))
            forward = mirrored;
        else
            return false;
        root._stepping = true;
        if (root.step) {
            root.step(focus, forward);
        } else {
            const next = root.nextEntry(focus, forward);
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason);
        }
        root._stepping = false;
        return true;
    }

    readonly property Connections _watch: Connections {
        target: root.group ? root.group.Window.window : null
        function onActiveFocusItemChanged() {
            if (!root || !root.group)
                return;
            const item = root.group.Window.window.activeFocusItem;
            const previous = root._previous;
            root._previous = item;
            const inside = !!item && root.holds(item);
            const entering = inside && !root._inside;
            root._inside = inside;
            if (!inside)
                return;
            const reason = root.reasonOf(item, previous);
            const byTab = reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason;
            // An entry that takes Tab moves on by itself before the group hears the key: Tab from
            // inside to inside (not an arrow's step) goes on past the group.
            if (!entering && byTab && !root._stepping) {
                const from = item;
                Qt.callLater(() => root.leave(from, reason === Qt.TabFocusReason));
                return;
            }
            // Tab lands on whichever entry comes first in the chain from its side: the entry that had the
            // keyboard last takes it instead, else (from after the group) the first entry.
            let kept = root.current && root.current.visible && root.holds(root.current) ? root.current : null;
            if (!kept && reason === Qt.BacktabFocusReason)
                kept = root.nextEntry(root.group, true);
            // (After this change of focus is over: the item that moves the keyboard finishes its move.)
            if (entering && byTab && kept && kept !== root.entryOf(item)) {
                Qt.callLater(() => {
                    root._stepping = true;
                    kept.forceActiveFocus(reason);
                    root._stepping = false;
                });
                return;
            }
            const entry = root.entryOf(item);
            if (entry)
                root.current = entry;
        }
    }
}
