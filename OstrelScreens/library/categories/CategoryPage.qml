import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The page of a category route: in the tabs shell with a splitting fold the library root's two panes
// again (the leading pane lists the categories, the trailing one shows the navigator's selection);
// otherwise the category's own page.
Item {
    id: root
    required property SessionModel session
    required property string category
    property LibraryNavigator navigator: session.libraryNavigator
    property Item chromePage: root

    readonly property var fold: OstrelEnvironment.fold
    readonly property bool showsRoot: OstrelEnvironment.shell === OstrelShell.tabs && !!fold && fold.separates

    objectName: "categoryPage"
    Loader {
        anchors.fill: parent
        sourceComponent: root.showsRoot ? libraryRoot : categoryRoot
    }
    Component {
        id: libraryRoot
        LibraryRoot {
            session: root.session
            navigator: root.navigator
            chromePage: root.chromePage
        }
    }
    Component {
        id: categoryRoot
        CategoryRoot {
            session: root.session
            navigator: root.navigator
            category: root.category
            chromePage: root.chromePage
        }
    }
}
