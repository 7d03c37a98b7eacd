import QtQuick
import Ostrel.UI
import Ostrel.Screens

// One library category as a page of its own: its title with the count line (outside the tabs shell)
// over the category's content. Loads the library counts when shown, unless they are held.
Item {
    id: root
    required property SessionModel session
    required property string category
    property LibraryNavigator navigator: session.libraryNavigator
    // The page item whose chrome takes the title and the category's page actions.
    property Item chromePage: root

    readonly property string title: category.charAt(0).toUpperCase() + category.slice(1)
    readonly property bool tabsShell: OstrelEnvironment.shell === OstrelShell.tabs
    // Re-read with every change of the counts or of what the lists show.
    readonly property string detail: session.library.revision >= 0 ? session.library.detailOf(category) : ""

    objectName: "categoryRoot"
    Component.onCompleted: session.library.reloadIfNeeded()
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "title"
        value: root.title
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "subtitle"
        value: root.tabsShell || root.detail === "" ? undefined : root.detail
    }

    // Beside the sidebar the title stands at one height on every category page: the band the page
    // actions reserve holds them at the title's trailing side. In the rail the band may hold the
    // page's own back button, so the title stays under it.
    Column {
        id: head
        visible: !root.tabsShell
        x: 24
        y: 16 + (root.OstrelEnvironment.shell === OstrelShell.sidebar
                 ? Math.min(root.OstrelEnvironment.safeInsets.top, OstrelShellLayout.toolbarBand)
                 : root.OstrelEnvironment.safeInsets.top)
        width: root.width - 48
        height: visible ? implicitHeight + 24 : 0
        spacing: 2
        Text {
            objectName: "pageTitle"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font: OstrelFont.pageTitle
            color: OstrelColor.ink
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "pageDetail"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            visible: text !== ""
            text: root.detail
            textFormat: Text.PlainText
            font: OstrelFont.subheadline
            color: OstrelColor.inkSecondary
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    CategoryContent {
        anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: parent.bottom }
        session: root.session
        navigator: root.navigator
        category: root.category
        chromePage: root.chromePage
    }
}
