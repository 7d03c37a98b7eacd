import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The root of the Library tab beside the rail: the eight sections, each opening its page.
Flickable {
    id: root
    required property SessionModel session
    // [{id, title, count}] of the sections, in order.
    property var sections: []

    OstrelPageChrome.title: "Library"
    contentHeight: column.height + 32
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: 24
        y: 16 + root.OstrelEnvironment.safeInsets.top
        width: root.width - 48
        Repeater {
            model: root.sections
            delegate: OstrelSettingsLink {
                required property var modelData
                objectName: "section-" + modelData.id
                width: column.width
                title: modelData.title
                value: modelData.count !== undefined ? modelData.count : ""
                onClicked: root.session.libraryNavigator.showCategoryNamed(modelData.id)
                Accessible.onPressAction: clicked()
            }
        }
    }
}
