import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The Folders category: the server's music libraries (the root FolderModel) as folder rows, with the
// letter strip when they have an index; each opens its folder's page. Loads when shown.
//   model       the root FolderModel (the library model's folders)
//   navigator   the library tab's navigator
//   actions     the session's LibraryActions
Item {
    id: root
    required property FolderModel model
    property LibraryNavigator navigator: null
    property LibraryActions actions: null

    objectName: "foldersList"
    Component.onCompleted: model.reload()

    Flickable {
        id: scroll
        anchors.fill: parent
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        FolderContentView {
            id: content
            width: scroll.width
            height: implicitHeight
            fillHeight: scroll.height
            model: root.model
            navigator: root.navigator
            actions: root.actions
        }
    }
    FolderIndex {
        anchors.fill: parent
        model: root.model
        scroll: scroll
        rows: content.folderColumn
    }
}
