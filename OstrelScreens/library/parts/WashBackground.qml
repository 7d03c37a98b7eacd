import QtQuick
import Ostrel.UI

// The artwork-colour wash behind a library page in the tabs shell (the window's own wash shows in
// the sidebar and rail shells, so there it draws nothing). Put it first in the page, filling it.
//
//     WashBackground { anchors.fill: parent }
//
// palette: OstrelEnvironment.washPalette unless given.
Item {
    id: root
    property var palette: OstrelEnvironment.washPalette

    visible: OstrelEnvironment.shell === OstrelShell.tabs

    OstrelWash {
        anchors.fill: parent
        visible: root.visible
        palette: root.palette
    }
}
