import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// One row of the play-on list: a 20-pt symbol in a 28-wide column, the title over an optional detail
// line, and at the trailing end a checkmark when chosen or else a chevron when asked for; at least 44
// high, with an optional 1-pt rule under it. The whole row is the button.
AbstractButton {
    id: root
    property string symbol
    property string title
    property var detail: undefined
    property bool isChosen: false
    property bool showsChevron: false
    property bool showsRule: false

    readonly property bool hasDetail: detail !== undefined && detail !== null

    focusPolicy: Qt.TabFocus
    Accessible.name: title
    Accessible.selected: isChosen
    implicitWidth: 320
    implicitHeight: Math.max(44, texts.implicitHeight + 16) + (showsRule ? 1 : 0)
    background: null

    contentItem: Item {
        OstrelSymbol {
            id: glyph
            width: 28
            anchors.verticalCenter: row.verticalCenter
            symbol: root.symbol
            size: OstrelFont.toolbarIcon.pixelSize
            color: OstrelColor.inkSecondary
        }
        Item {
            id: row
            width: parent.width
            height: Math.max(44, texts.implicitHeight + 16)
        }
        Column {
            id: texts
            anchors.left: glyph.right
            anchors.leftMargin: 16
            anchors.right: mark.left
            anchors.rightMargin: 8
            anchors.verticalCenter: row.verticalCenter
            spacing: 2
            Text {
                objectName: "title"
                width: parent.width
                text: root.title
                font: OstrelFont.downloadsBody
                color: OstrelColor.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Text {
                objectName: "detail"
                visible: root.hasDetail
                width: parent.width
                text: root.hasDetail ? root.detail : ""
                font: OstrelFont.caption
                color: OstrelColor.inkSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
        OstrelSymbol {
            id: mark
            objectName: "mark"
            anchors.right: parent.right
            anchors.verticalCenter: row.verticalCenter
            symbol: root.isChosen ? "checkmark" : (root.showsChevron ? OstrelControls.forwardChevron(root.LayoutMirroring.enabled) : "")
            size: OstrelFont.rowMark.pixelSize
            font.weight: OstrelFont.rowMark.weight
            color: root.isChosen ? OstrelColor.accentInk : OstrelColor.inkSecondary
        }
        Rectangle {
            objectName: "rule"
            visible: root.showsRule
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: OstrelColor.rule
        }
        OstrelFocusRing { shown: root.visualFocus; cornerRadius: 6 }
    }
}
