import QtQuick
import QtQuick.Layouts
import Ostrel.UI

// A download row: a 40 by 40 picture, the title (one line) over an optional detail (up to three
// lines), the trailing items at the end, at least 44 high with 8 above and below, and a rule under the
// whole row when `showsRule`. The picture is the `picture` item; the trailing items are the children.
// Right to left the row mirrors: the picture at the right, the texts beside it at their right.
Column {
    id: root
    property string title
    property string detail
    property bool showsRule: false
    property Item picture: null
    default property alias trailing: trailingBox.data

    onPictureChanged: if (picture) {
        picture.parent = pictureSlot;
        picture.anchors.fill = pictureSlot;
    }

    RowLayout {
        width: root.width
        height: Math.max(44, implicitHeight + 16)
        spacing: 16

        Item {
            id: pictureSlot
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            // A set alignment, so the texts stand at the leading edge right to left too (the one
            // inferred from a Latin text would stay at the left).
            Text {
                objectName: "title"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: root.title
                font: OstrelFont.downloadsBody
                color: OstrelColor.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Text {
                objectName: "detail"
                width: parent.width
                visible: root.detail !== ""
                horizontalAlignment: Text.AlignLeft
                text: root.detail
                font: OstrelFont.note
                color: OstrelColor.inkSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
        Row {
            id: trailingBox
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
