import QtQuick
import Ostrel.UI

// One row of a column browser column: the title (13 pt) and, at the trailing side, the mark and detail
// captions; 28 high, a rounded fill when selected, 4 points in from the column's sides. A click runs
// `action`.
Item {
    id: root
    property var item: ({id: "", title: ""})
    property bool isSelected: false
    signal action()

    height: 28
    Accessible.role: Accessible.Button
    Accessible.name: item.title
    Accessible.checked: isSelected

    Rectangle {
        anchors { fill: parent; leftMargin: 4; rightMargin: 4 }
        visible: root.isSelected
        radius: 4
        color: OstrelColor.fill
    }
    // The texts keep 8 points of the fill on both sides; the title gives way to the captions.
    Row {
        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
        spacing: 16
        Text {
            width: Math.max(parent.width - captions.width - parent.spacing, 0)
            height: parent.height
            text: root.item.title
            font: OstrelFont.small
            color: OstrelColor.ink
            // Set, so that it mirrors: the title stands at the row's leading side in either direction.
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
        Row {
            id: captions
            height: parent.height
            spacing: 8
            Repeater {
                model: [root.item.mark, root.item.detail].filter(text => text !== undefined && text !== null)
                Text {
                    required property string modelData
                    height: captions.height
                    text: modelData
                    font: OstrelFont.browserCaption
                    color: OstrelColor.inkSecondary
                    verticalAlignment: Text.AlignVCenter
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.action()
    }
}
