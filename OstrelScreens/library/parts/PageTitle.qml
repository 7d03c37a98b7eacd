import QtQuick
import Ostrel.UI
import Ostrel.Screens

// A library page's title and optional detail line, as the window shows them: put one in the page and
// publish what it says through the page's chrome.
//
//     PageTitle { id: pageTitle; title: model.title; detail: model.subtitle }
//     OstrelPageChrome.title: pageTitle.shownTitle
//     OstrelPageChrome.subtitle: pageTitle.shownDetail
//
// In the sidebar and rail shells the title and detail are the window's title and subtitle. In the tabs
// shell they sit in the toolbar while there is no fold or only an inactive horizontal one; beside a
// vertical fold (or an active horizontal one) the toolbar shows no title (shownTitle "", shownDetail
// undefined) and the page draws a PaneTitle in its pane instead. detail "" means none.
Item {
    id: root
    property string title
    property string detail

    readonly property bool inToolbar: OstrelEnvironment.shell !== OstrelShell.tabs
        || !LibraryLayout.foldSplits(OstrelEnvironment.fold)
    readonly property string shownTitle: inToolbar ? title : ""
    readonly property var shownDetail: inToolbar && detail !== "" ? detail : undefined

    visible: false
    width: 0
    height: 0
}
