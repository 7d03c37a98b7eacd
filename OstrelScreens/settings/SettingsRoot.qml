import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The root of the Settings tab: this desktop's settings page (the window always has its sidebar or
// rail here), under the page title "Settings".
Item {
    id: root
    required property SettingsModel model

    OstrelPageChrome.title: "Settings"

    DesktopSettingsPage {
        objectName: "settingsPage"
        anchors.fill: parent
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        model: root.model
        washPalette: root.OstrelEnvironment.washPalette
    }
}
