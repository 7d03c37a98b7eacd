import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The "Library" page: the eight categories with their counts. When the window's fold splits it, the
// list stands in a leading pane 320 wide over the scrim and the selected category fills the trailing
// pane (a click switches it at once); otherwise one scrolling list under the page's title whose rows
// open the category page.
// Loads the library counts when shown, unless they are held.
Item {
    id: root
    required property SessionModel session
    property LibraryNavigator navigator: session.libraryNavigator
    // The page item whose chrome the shown category's page actions go to.
    property Item chromePage: root

    readonly property LibraryModel library: session.library
    readonly property var fold: OstrelEnvironment.fold
    readonly property bool splits: !!fold && fold.separates
    readonly property string selected: navigator ? navigator.selected : "artists"

    objectName: "libraryRoot"
    OstrelPageChrome.title: "Library"
    // The page whose chrome the shell reads is titled "Library" too (the window's title, the name a
    // screen reader gives the page), not after the category a page beside the sidebar showed before the
    // window narrowed to the rail.
    Binding {
        target: root.chromePage.OstrelPageChrome
        when: root.chromePage !== root
        property: "title"
        value: "Library"
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        when: root.chromePage !== root
        property: "subtitle"
        value: undefined
    }
    Component.onCompleted: library.reloadIfNeeded()

    function choose(category) {
        if (root.navigator)
            root.navigator.showCategoryNamed(category);
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.splits ? panes : single
    }
    // One list under the window's toolbar band (the top safe inset), the page's title over its rows.
    Component {
        id: single
        Item {
            Flickable {
                y: root.OstrelEnvironment.safeInsets.top
                width: parent.width
                height: parent.height - y
                contentHeight: singleColumn.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: singleColumn
                    width: parent.width
                    PageTitle {
                        width: parent.width
                        title: "Library"
                    }
                    LibraryCategoryList {
                        width: parent.width
                        library: root.library
                        onChosen: category => root.choose(category)
                    }
                }
            }
        }
    }
    Component {
        id: panes
        OstrelTwoPane {
            split: ({kind: "leading", value: 320})
            leading: Rectangle {
                color: OstrelColor.scrim
                Column {
                    anchors.fill: parent
                    PaneTitle {
                        width: parent.width
                        title: "Library"
                    }
                    Flickable {
                        width: parent.width
                        height: parent.height - y
                        contentHeight: paneList.height
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        LibraryCategoryList {
                            id: paneList
                            width: parent.width
                            library: root.library
                            selected: root.selected
                            highlights: !!root.navigator
                            isCompact: root.fold.axis === 1 && root.fold.isActive // a horizontal hinge in use
                            onChosen: category => root.choose(category)
                        }
                    }
                }
            }
            trailing: Column {
                PaneTitle {
                    id: trailingTitle
                    width: parent.width
                    title: root.selected.charAt(0).toUpperCase() + root.selected.slice(1)
                }
                CategoryContent {
                    width: parent.width
                    height: parent.height - trailingTitle.height
                    session: root.session
                    navigator: root.navigator
                    category: root.selected
                    chromePage: root.chromePage
                }
            }
        }
    }
}
