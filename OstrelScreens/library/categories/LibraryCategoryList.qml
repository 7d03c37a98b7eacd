import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The eight library categories as rows with their count lines, each with a rule under it; the row of
// the selected category is filled when `highlights` (the list stands beside the category it opens).
// Under the rows, the failure of the library counts with "Try Again". Emits chosen(category).
Column {
    id: root
    required property LibraryModel library
    property string selected: ""
    property bool highlights: false
    property bool isCompact: false
    signal chosen(string category)

    readonly property var categories: ["artists", "albums", "compilations", "soundtracks", "playlists", "genres",
                                       "folders", "favourites"]

    topPadding: 16
    bottomPadding: 16
    leftPadding: 24
    rightPadding: 24

    Repeater {
        model: root.categories
        Item {
            id: row
            required property string modelData
            readonly property bool isSelected: root.highlights && root.selected === modelData
            width: root.width - 48
            height: categoryRow.height + 1
            Rectangle {
                visible: row.isSelected
                x: -8
                width: parent.width + 16
                height: categoryRow.height
                radius: 8
                color: OstrelColor.fill
            }
            OstrelCategoryRow {
                id: categoryRow
                objectName: "category-" + row.modelData
                width: parent.width
                title: row.modelData.charAt(0).toUpperCase() + row.modelData.slice(1)
                // Re-read with every change of the counts or of what the lists show.
                detail: root.library.revision >= 0 ? root.library.detailOf(row.modelData) : ""
                isCompact: root.isCompact
                onClicked: root.chosen(row.modelData)
                Accessible.onPressAction: clicked()
            }
            Rectangle {
                anchors.top: categoryRow.bottom
                width: parent.width
                height: 1
                color: OstrelColor.rule
            }
        }
    }
    LoadFailure {
        width: root.width - 48
        visible: root.library.state === "unreachable" || root.library.state === "failed"
        loadState: root.library.state
        onRetry: root.library.reloadIfNeeded()
    }
}
