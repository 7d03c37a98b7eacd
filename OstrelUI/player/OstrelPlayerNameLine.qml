import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The Now Playing page's line naming the chosen remote player: the play-on glyph and the name, or
// "<name> not reachable." while it cannot be reached; the whole line (at least 22 high) is a button.
AbstractButton {
    id: root
    property string name
    property bool isReachable: true

    focusPolicy: Qt.TabFocus
    implicitWidth: line.implicitWidth
    implicitHeight: Math.max(22, line.implicitHeight)
    Accessible.name: label.text
    background: null

    contentItem: Item {
        Row {
            id: line
            anchors.centerIn: parent
            // A gap of the row's own, not a space in the text: right to left it stays between them.
            spacing: root.isReachable ? 4 : 0
            OstrelSymbol {
                visible: root.isReachable
                anchors.verticalCenter: parent.verticalCenter
                symbol: "airplayaudio"
                size: OstrelFont.playerNameLine.pixelSize
                color: OstrelColor.accentInk
            }
            Text {
                id: label
                objectName: "label"
                text: root.isReachable ? root.name : root.name + " not reachable."
                font: OstrelFont.playerNameLine
                color: OstrelColor.inkSecondary
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
        OstrelFocusRing { shown: root.visualFocus; cornerRadius: 6 }
    }
}
