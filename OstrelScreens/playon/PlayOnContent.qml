import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The "Play on" chooser: the title over this computer's row and the players found, in dark colours
// over the window's wash, 340 wide. While `shown` the model searches (a browse request of the player
// and the 5 s search, started afresh at every showing). `model` is the session's unless one is given.
Item {
    id: root
    property var session: null
    property PlayOnModel model: session ? session.makePlayOnModel(root) : null
    property var washPalette: null
    property bool shown: true

    width: 340
    implicitWidth: 340
    implicitHeight: column.implicitHeight + 16 + 8

    OstrelEnvironment.scheme: OstrelScheme.dark

    Binding {
        target: root.model
        property: "active"
        value: root.shown
        when: root.model !== null
    }
    Component.onDestruction: if (root.model)
        root.model.active = false

    OstrelWash {
        anchors.fill: parent
        palette: root.washPalette
    }

    Column {
        id: column
        x: 24
        y: 16
        width: root.width - 48
        spacing: 8

        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Play on"
            textFormat: Text.PlainText
            font: OstrelFont.headline
            color: OstrelColor.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OstrelPlayOnList {
            objectName: "list"
            width: parent.width
            deviceName: root.model ? root.model.deviceName : ""
            deviceDetail: root.model ? root.model.deviceDetail : ""
            isDeviceChosen: root.model ? root.model.isDeviceChosen : true
            players: root.model ? root.model.players : []
            phase: root.model ? root.model.phase : "searching"
            isChoosing: root.model ? root.model.isChoosing : false
            onChooseDevice: root.model.chooseDevice()
            onChoose: id => root.model.choose(id)
            onSpeakerMode: (id, on) => root.model.setSpeakerMode(id, on)
        }
    }
}
