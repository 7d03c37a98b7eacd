import QtQuick
import Ostrel.UI

// What a library page shows while it loads with nothing to show yet: the spinner in ink, centred
// across the full width, 28 above and below; once it has been shown for `slowAfter` ms, "Your Jellyfin
// server is slow to answer." under the spinner (SlowNotice) while the load goes on waiting.
//
//     Waiting { width: parent.width }
Item {
    id: root
    property int slowAfter: 12000
    // False where the page says it elsewhere (the home page, above its rows).
    property bool tellsSlow: true
    readonly property bool slow: notice.slow

    implicitWidth: Math.max(spinner.implicitWidth, notice.implicitWidth)
    implicitHeight: spinner.implicitHeight + 56 + (notice.slow ? notice.height + 4 : 0)

    OstrelSpinner {
        id: spinner
        objectName: "spinner"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 28
        running: root.visible
        color: OstrelColor.ink
    }
    SlowNotice {
        id: notice
        x: 24
        y: spinner.y + spinner.height + 16
        width: root.width - 48
        waiting: root.visible && root.tellsSlow
        slowAfter: root.slowAfter
    }
}
