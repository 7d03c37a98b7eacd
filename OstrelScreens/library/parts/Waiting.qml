import QtQuick
import Ostrel.UI

// What a library page shows while it loads with nothing to show yet: the spinner in ink, centred
// across the full width, 28 above and below.
//
//     Waiting { width: parent.width }
Item {
    id: root
    implicitWidth: spinner.implicitWidth
    implicitHeight: spinner.implicitHeight + 56

    OstrelSpinner {
        id: spinner
        objectName: "spinner"
        anchors.centerIn: parent
        running: root.visible
        color: OstrelColor.ink
    }
}
