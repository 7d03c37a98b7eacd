import QtQuick
import Ostrel.UI
import Ostrel.Screens

// A library page's title and optional detail line, as the window shows them: put one at the top of the
// page and publish what it says through the page's chrome.
//
//     PageTitle { id: pageTitle; width: parent.width; title: model.title; detail: model.subtitle }
//     OstrelPageChrome.title: pageTitle.shownTitle
//     OstrelPageChrome.subtitle: pageTitle.shownDetail
//
// In the sidebar and rail shells the title and detail are the window's title and subtitle, and the page
// shows them at its top as the category pages do: the title in the page-title font (a heading for
// assistive technology), the detail under it in secondary ink, 24 at the sides, 16 above and 24 below.
// A page whose own head already names it sets showsHead false. In the tabs shell they sit in the
// toolbar while there is no fold or only an inactive horizontal one; beside a vertical fold (or an
// active horizontal one) the toolbar shows no title (shownTitle "", shownDetail undefined) and the page
// draws a PaneTitle in its pane instead; the block here takes no space there. detail "" means none.
// The texts are set to the leading edge (a set alignment follows a right-to-left layout; the one Text
// infers from its own text would keep a Latin title at the left).
Item {
    id: root
    property string title
    property string detail
    property bool showsHead: true

    readonly property bool inToolbar: OstrelEnvironment.shell !== OstrelShell.tabs
        || !LibraryLayout.foldSplits(OstrelEnvironment.fold)
    readonly property string shownTitle: inToolbar ? title : ""
    readonly property var shownDetail: inToolbar && detail !== "" ? detail : undefined

    objectName: "pageTitleBlock"
    visible: showsHead && OstrelEnvironment.shell !== OstrelShell.tabs && title !== ""
    implicitHeight: visible ? head.implicitHeight + 40 : 0
    height: implicitHeight

    Column {
        id: head
        x: 24
        y: 16
        width: root.width - 48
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
}
