import QtQuick
import Ostrel.UI

// The row of page actions around a 56-px play disc: the `leading` items left of it and the `trailing`
// items right of it (descriptions as for OstrelQuietActionButton), 14 apart, 20 from the disc. With
// actions on both sides each side is as wide as the longer one, so the disc stays on the centre line;
// with one side empty the whole group is centred. Padded 16 above and below. `disc` is {symbol, label,
// description (optional: what it plays)}.
// Emits discClicked(), actionTriggered(id) and actionConfirmed(id).
Item {
    id: root
    property var disc: ({symbol: "play.fill", label: qsTr("Play")})
    property var leading: []
    property var trailing: []
    signal discClicked()
    signal actionTriggered(string id)
    signal actionConfirmed(string id)

    readonly property real sideWidth: OstrelControls.actionBandSideWidth(leading.length, trailing.length)

    implicitWidth: band.implicitWidth
    implicitHeight: 56 + 32

    Row {
        id: band
        anchors.centerIn: parent
        spacing: 20

        Item {
            visible: root.leading.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(root.sideWidth, leadingRow.implicitWidth)
            height: 44
            Row {
                id: leadingRow
                anchors.right: parent.right
                spacing: 14
                Repeater {
                    model: root.leading
                    OstrelQuietActionButton {
                        required property var modelData
                        item: modelData
                        onTriggered: root.actionTriggered(modelData.id)
                        onConfirmed: root.actionConfirmed(modelData.id)
                    }
                }
            }
        }
        OstrelPlayDisc {
            objectName: "disc"
            anchors.verticalCenter: parent.verticalCenter
            size: 56
            symbol: root.disc.symbol
            label: root.disc.label
            // What the disc plays, for assistive technology (the page's album or playlist).
            Accessible.description: root.disc.description || ""
            onClicked: root.discClicked()
        }
        Item {
            visible: root.trailing.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(root.sideWidth, trailingRow.implicitWidth)
            height: 44
            Row {
                id: trailingRow
                anchors.left: parent.left
                spacing: 14
                Repeater {
                    model: root.trailing
                    OstrelQuietActionButton {
                        required property var modelData
                        item: modelData
                        onTriggered: root.actionTriggered(modelData.id)
                        onConfirmed: root.actionConfirmed(modelData.id)
                    }
                }
            }
        }
    }
}
