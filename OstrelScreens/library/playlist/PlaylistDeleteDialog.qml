import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The question before a playlist is deleted: "Delete “<name>”?", what it means, "Cancel" (only
// closes) and the destructive "Delete playlist", which closes and emits confirmed().
//   name   the playlist's name
Dialog {
    id: root
    property string name
    signal confirmed()

    title: "Delete \u201c" + name + "\u201d?"
    modal: true
    // What it covers leaves the keyboard's and a screen reader's reach while it shows.
    CoversWindow { active: root.visible }
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 360
    padding: 20
    closePolicy: Popup.CloseOnEscape
    OstrelEnvironment.scheme: OstrelScheme.dark

    background: Rectangle {
        radius: 12
        color: "#2a2a2d"
        border.color: OstrelColor.rule
    }
    header: Text {
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        text: root.title
        textFormat: Text.PlainText
        font: OstrelFont.headline
        color: OstrelColor.ink
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    contentItem: Column {
        spacing: 16
        Text {
            width: root.availableWidth
            text: "It is removed from Jellyfin. Its tracks stay in your library."
            font: OstrelFont.body
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            OstrelGlassButton {
                objectName: "cancelDelete"
                text: "Cancel"
                onClicked: root.close()
            }
            OstrelGlassButton {
                objectName: "confirmDelete"
                text: "Delete playlist"
                onClicked: {
                    root.close();
                    root.confirmed();
                }
            }
        }
    }
}
