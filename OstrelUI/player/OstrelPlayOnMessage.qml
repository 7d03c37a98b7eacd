import QtQuick
import Ostrel.UI

// A message of the play-on list (no players found, local network denied): centred text and an
// optional button, padded 16 above and below, with an optional rule along the bottom.
Item {
    id: root
    property string text
    property string buttonTitle
    property bool showsRule: false
    signal buttonPressed()

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        y: 16
        width: parent.width
        spacing: 16
        Text {
            objectName: "message"
            width: parent.width
            text: root.text
            font: OstrelFont.subheadline
            color: OstrelColor.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        OstrelGlassButton {
            objectName: "messageButton"
            visible: root.buttonTitle !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.buttonTitle
            onClicked: root.buttonPressed()
        }
    }
    Rectangle {
        objectName: "rule"
        visible: root.showsRule
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: OstrelColor.rule
    }
}
