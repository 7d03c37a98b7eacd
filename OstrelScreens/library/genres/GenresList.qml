import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The Genres category: one row per genre with its album count, each opening the genre's page; typed
// letters scroll to the first genre whose name starts with them. The failure, waiting and empty
// states stand in the list's place. Loads the genres when shown (nothing once they are held).
Item {
    id: root
    required property GenresModel model
    property LibraryNavigator navigator: null

    readonly property var rows: model.rows

    objectName: "genresList"
    Component.onCompleted: model.reload()

    Column {
        width: root.width
        visible: list.count === 0 || root.model.state === "unreachable" || root.model.state === "failed"
        LoadFailure {
            width: parent.width
            visible: root.model.state === "unreachable" || root.model.state === "failed"
            loadState: root.model.state
            onRetry: root.model.reload()
        }
        Waiting {
            width: parent.width
            visible: root.model.state === "loading" && list.count === 0
        }
        PlainLine {
            width: parent.width
            visible: root.model.state === "ready" && list.count === 0
            text: "No genres yet."
            isNotice: false
        }
    }
    ListView {
        id: list
        objectName: "genreRows"
        anchors.fill: parent
        visible: count > 0 && root.model.state !== "unreachable" && root.model.state !== "failed"
        topMargin: 16
        bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: root.rows
        delegate: Item {
            id: row
            required property int index
            required property var model
            x: 24
            width: list.width - 48
            height: genreRow.height + 1
            OstrelCategoryRow {
                id: genreRow
                width: parent.width
                title: row.model.name
                detail: row.model.albumCount === undefined || row.model.albumCount === null
                    ? "" : LibraryLinks.countText(row.model.albumCount, "album")
                onClicked: LibraryLinks.open(root.navigator, root.rows, row.index)
                Accessible.onPressAction: clicked()
            }
            Rectangle {
                anchors.top: genreRow.bottom
                width: parent.width
                height: 1
                color: OstrelColor.rule
            }
        }
    }
    TypeSelectList {
        view: list
        count: list.count
        key: row => root.nameAt(row)
        onSelectRequested: row => list.positionViewAtIndex(row, ListView.Beginning)
    }
    // The genre rows' second role is the name.
    function nameAt(row) {
        return root.rows.data(root.rows.index(row, 0), Qt.UserRole + 1);
    }
}
