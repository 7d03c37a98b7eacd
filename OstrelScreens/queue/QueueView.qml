import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The queue page: "Playing" with the current entry (when `showsPlaying`; a click returns to the
// player), "Up next" with the "Queue actions" menu and the upcoming entries (click to play, drag to
// reorder, remove from the row's menu or with Delete), and, while autoplay goes on after the queue,
// "Autoplay" · "Similar tracks" with its suggestions (click to play; with nothing up next and no
// autoplay, a quiet "Nothing up next" under the heading says so), every row with the track's
// menu (play next, add to queue, radio, add to playlist…, favourite, download, go to album and artist;
// "Remove from Queue" on the upcoming rows), and over the top of the list the save
// notice, cleared 4 s after it appears (a new notice starts the 4 s again) or when the page goes away.
// Over dark colours; rows 24 in
// from the sides. `model` is the session's unless one is given. A drag is resolved by entry id when it
// is let go, so a queue that changed meanwhile never moves the wrong entries.
Item {
    id: root
    property var session: null
    property QueueListModel model: session ? session.makeQueueListModel(root) : null
    property bool showsPlaying: true
    // The Now Playing model's save notice, laid over the top of the list while it holds a text.
    property string saveNotice: ""
    signal backToPlayer()
    signal saveQueue()
    signal addQueue()
    // The save notice has been shown for 4 s, or the page goes away: Now Playing clears it.
    signal saveNoticeDone()

    readonly property alias list: list
    readonly property var nowPlaying: session ? session.nowPlaying : null

    // The rows as the list shows them: headings and entries, in order.
    readonly property var rows: {
        const m = root.model;
        if (!m)
            return [];
        const out = [];
        const current = m.current;
        if (root.showsPlaying && current !== undefined && current !== null) {
            out.push({kind: "heading", title: "Playing", detail: ""});
            out.push({kind: "current", entry: current});
        }
        out.push({kind: "heading", title: "Up next", detail: "", menu: true});
        for (const entry of m.upcoming)
            out.push({kind: "upcoming", entry: entry});
        if (m.autoplayActive) {
            out.push({kind: "heading", title: "Autoplay", detail: "Similar tracks"});
            for (const entry of m.autoplay)
                out.push({kind: "autoplay", entry: entry});
        }
        return out;
    }

    // Where a dragged upcoming row was let go: the id of the upcoming row it now follows ("" for the
    // top of "Up next"), worked out from the rows shown at that moment.
    function anchorAt(draggedId, centreY) {
        const upcoming = [];
        for (let i = 0; i < root.rows.length; ++i)
            if (root.rows[i].kind === "upcoming" && root.rows[i].entry.id !== draggedId)
                upcoming.push(i);
        let after = "";
        for (const i of upcoming) {
            const item = list.itemAtIndex(i);
            const centre = item ? item.y + item.height / 2 : (i < list.indexAt(0, centreY) ? -Infinity : Infinity);
            if (centre < centreY)
                after = root.rows[i].entry.id;
        }
        return after;
    }
    function moveDropped(draggedId, centreY) {
        if (root.model)
            root.model.moveEntries([draggedId], root.anchorAt(draggedId, centreY));
    }
    function requestSave() {
        root.saveQueue();
        const np = root.nowPlaying;
        if (np && typeof np.askSaveName === "function")
            np.askSaveName();
    }
    function requestAdd() {
        root.addQueue();
        const np = root.nowPlaying;
        if (np && typeof np.addQueueToPlaylist === "function")
            np.addQueueToPlaylist();
    }
    // Gives the keyboard to the first row after `from` (scrolled into view); false when there is none.
    // Not a Tab's focus change, so the list's Tab stop keeps it inside (the ring shows as for Tab).
    function enterRowAfter(from) {
        let index = list.indexAt(0, list.contentItem.mapFromItem(from, 0, from.height / 2).y);
        for (index += 1; index >= 1 && index < list.count; ++index) {
            list.positionViewAtIndex(index, ListView.Contain);
            const slot = list.itemAtIndex(index);
            const row = slot ? slot.rowButton : null;
            if (row && row.objectName === "row") {
                row.forceActiveFocus(Qt.ShortcutFocusReason);
                return true;
            }
        }
        return false;
    }
    function goBack() {
        root.backToPlayer();
        if (root.nowPlaying)
            root.nowPlaying.path = [];
    }

    function endSaveNotice() {
        root.saveNoticeDone();
        const np = root.nowPlaying;
        if (np && typeof np.clearSaveNotice === "function")
            np.clearSaveNotice();
    }
    onSaveNoticeChanged: saveNotice !== "" ? noticeTimer.restart() : noticeTimer.stop()
    Component.onDestruction: if (root.saveNotice !== "")
        root.endSaveNotice()

    Timer {
        id: noticeTimer
        objectName: "saveNoticeTimer"
        interval: 4000
        onTriggered: root.endSaveNotice()
    }

    OstrelEnvironment.scheme: OstrelScheme.dark

    ListView {
        id: list
        objectName: "queueList"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        topMargin: root.showsPlaying ? 0 : 16
        boundsBehavior: Flickable.StopAtBounds
        model: root.rows
        ScrollBar.vertical: ScrollBar {}
        // The list is one Tab stop: Up and Down step from row to row (and to a heading's menu), scrolled
        // into view; Tab from "Queue actions" goes on into the rows under it, Tab from a row past the list.
        Keys.onPressed: event => event.accepted = tabStop.keyPressed(event)
        OstrelTabStop {
            id: tabStop
            group: list
            orientation: Qt.Vertical
            isEntry: item => item.objectName === "row" || item.objectName === "queueActions"
            step: (from, forward) => {
                let index = list.indexAt(0, list.contentItem.mapFromItem(from, 0, from.height / 2).y);
                for (index += forward ? 1 : -1; index >= 0 && index < list.count; index += forward ? 1 : -1) {
                    list.positionViewAtIndex(index, ListView.Contain);
                    const slot = list.itemAtIndex(index);
                    const row = slot ? slot.rowButton : null;
                    if (row) {
                        row.forceActiveFocus(Qt.TabFocusReason);
                        return true;
                    }
                }
                return false;
            }
        }
        footer: Item {
            width: list.width
            height: nothingNext.visible ? nothingNext.implicitHeight + 24 : 0
            Text {
                id: nothingNext
                objectName: "nothingUpNext"
                visible: root.model !== null && root.model.upcoming.length === 0 && !root.model.autoplayActive
                x: 24
                y: 12
                width: parent.width - 48
                text: "Nothing up next"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: OstrelFont.subheadline
                color: OstrelColor.inkSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            width: list.width
            height: loader.item ? loader.item.implicitHeight + 8 : 0
            z: loader.item && loader.item.dragging ? 2 : 1
            // The row's button that takes the keyboard (none on a heading).
            readonly property Item rowButton: loader.item && loader.item.rowButton !== undefined ? loader.item.rowButton : null
            Loader {
                id: loader
                x: 24
                y: 4
                width: slot.width - 48
                sourceComponent: slot.modelData.kind === "heading" ? heading : row
                property var rowData: slot.modelData
            }
            Rectangle {
                visible: slot.modelData.kind !== "heading"
                anchors.bottom: parent.bottom
                x: 24
                width: parent.width - 48
                height: 1
                color: OstrelColor.rule
            }
        }
    }

    Component {
        id: heading
        OstrelSectionHeading {
            id: headingItem
            readonly property var row: parent ? parent.rowData : ({})
            objectName: "heading:" + row.title
            title: row.title
            detail: row.detail
            // The heading's menu is an entry of the list's Tab stop, as the rows are.
            readonly property Item rowButton: actionsMenu.visible ? actionsMenu : null
            QueueMenu {
                id: actionsMenu
                objectName: "queueActions"
                visible: headingItem.row.menu === true
                model: root.model
                onSaveQueue: root.requestSave()
                onAddQueue: root.requestAdd()
                // Tab goes on from the menu into the rows under its heading (Down does too).
                Keys.onTabPressed: event => event.accepted = root.enterRowAfter(actionsMenu)
            }
        }
    }
    Component {
        id: row
        QueueRow {
            readonly property var row: parent.rowData
            objectName: "entry:" + row.entry.id
            entry: row.entry
            isCurrent: row.kind === "current"
            isAutoplay: row.kind === "autoplay"
            removable: row.kind === "upcoming"
            actions: root.session && root.session.libraryActions ? root.session.libraryActions : null
            goToAction: (kind, item) => {
                if (root.nowPlaying)
                    root.nowPlaying.goToRoute(kind, item);
            }
            onTapped: row.kind === "current" ? root.goBack() : root.model.skipTo(row.entry.id)
            onRemoved: root.model.remove(row.entry.id)
            onMoved: sceneY => root.moveDropped(row.entry.id, list.contentItem.mapFromItem(null, 0, sceneY).y)
        }
    }

    // The save's notice as the window's other notices show: the shared pill laid over the top of the
    // list, 8 from the top, letting clicks through to the rows.
    OstrelNoticePill {
        objectName: "saveNotice"
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        maximumWidth: root.width - 48
        visible: root.saveNotice !== ""
        enabled: false
        text: root.saveNotice
    }
}
