import QtQuick
import QtQuick.Layouts
import Ostrel.UI

// The base row of settings-like lists: the title (body) with an optional detail line (subheadline,
// secondary ink) on the left, the trailing items (the row's children) on the right, 16 apart, at
// least 36 high with 8 above and below, and a 1-px rule under it when `showsRule`. In a mirrored
// layout (LayoutMirroring, inherited) the whole row mirrors: texts right-aligned, trailing items left. With `hidesText`
// the title block is still drawn but not read to assistive technology.
Column {
    id: root
    property string title
    property string detail
    property bool hidesText: false
    property bool showsRule: false
    default property alias trailing: trailingBox.data

    RowLayout {
        id: row
        width: root.width
        height: Math.max(36, implicitHeight)
        spacing: 16

        Column {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                width: parent.width
                text: root.title
                font: OstrelFont.downloadsBody
                color: OstrelColor.ink
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: root.hidesText
            }
            Text {
                width: parent.width
                visible: root.detail !== ""
                text: root.detail
                font: OstrelFont.note
                color: OstrelColor.inkSecondary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: root.hidesText
            }
        }
        Row {
            id: trailingBox
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            spacing: 8
        }
    }
    Rectangle {
        visible: root.showsRule
        width: root.width
        height: 1
        color: OstrelColor.rule
    }
}
