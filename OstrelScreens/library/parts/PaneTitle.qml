import QtQuick
import Ostrel.UI

// The title block a page draws in its own pane in the tabs shell (the toolbar shows none beside a
// fold): the title in the title font and, when detail is not "", the detail in caption secondary ink;
// 24 at the sides, 8 above and below; a heading for assistive technology. In the sidebar and rail
// shells it draws nothing and takes no space. The texts stand at the leading edge, right to left too.
//
//     PaneTitle { width: parent.width; title: "Albums"; detail: "120 albums" }
Item {
    id: root
    property string title
    property string detail

    visible: OstrelEnvironment.shell === OstrelShell.tabs
    implicitWidth: visible ? column.implicitWidth + 48 : 0
    implicitHeight: visible ? column.implicitHeight + 16 : 0
    Accessible.role: Accessible.Heading
    Accessible.name: title

    Column {
        id: column
        x: 24
        y: 8
        width: root.width - 48
        spacing: 0
        Text {
            objectName: "paneTitle"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: OstrelFont.title
            color: OstrelColor.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "paneDetail"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: OstrelFont.caption
            color: OstrelColor.inkSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
