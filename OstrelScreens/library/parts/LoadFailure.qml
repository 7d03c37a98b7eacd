import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The failure view of a library page's load.
//
//     LoadFailure { loadState: model.state; onRetry: model.reload() }
//
// loadState: the model's load state, as its number (0 loading … 3 failed) or its case name. For
// loading and ready it shows nothing and takes no space; for unreachable "Can't reach your Jellyfin
// server.", for failed "Something went wrong. Try again.", with "Try Again" under it, which emits
// retry() (once per press) and does nothing else. 52 above and below, 24 at the sides.
Item {
    id: root
    property var loadState
    signal retry()

    readonly property string message: LibraryLayout.loadStateText(loadState)

    visible: message !== ""
    implicitWidth: visible ? Math.max(label.implicitWidth, button.implicitWidth) + 48 : 0
    implicitHeight: visible ? column.implicitHeight + 104 : 0

    Column {
        id: column
        x: 24
        y: 52
        width: root.width - 48
        spacing: 16
        Text {
            id: label
            objectName: "failureText"
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: OstrelFont.body
            color: OstrelColor.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OstrelGlassButton {
            id: button
            objectName: "tryAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Try Again"
            onClicked: root.retry()
        }
    }
}
