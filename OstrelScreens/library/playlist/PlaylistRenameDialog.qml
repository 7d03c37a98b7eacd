import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// "Rename playlist": the "Name" field edits the model's draft name; "Rename" closes and renames
// (PlaylistModel.rename trims it, puts the name back for blanks, sends nothing for the same name);
// "Cancel" only closes. ask() copies the playlist's name into the draft and opens.
//   model   the PlaylistModel
Dialog {
    id: root
    required property PlaylistModel model

    title: "Rename playlist"
    modal: true
    // What it covers leaves the keyboard's and a screen reader's reach while it shows.
    CoversWindow { active: root.visible }
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 320
    padding: 20
    closePolicy: Popup.CloseOnEscape
    OstrelEnvironment.scheme: OstrelScheme.dark

    function ask() {
        root.model.draftName = root.model.name;
        open();
        field.forceActiveFocus();
    }

    background: Rectangle {
        radius: 12
        color: "#2a2a2d"
        border.color: OstrelColor.rule
    }
    header: Text {
        leftPadding: 20
        topPadding: 20
        text: root.title
        font: OstrelFont.headline
        color: OstrelColor.ink
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    contentItem: Column {
        spacing: 16
        TextField {
            id: field
            width: parent.width
            placeholderText: "Name"
            placeholderTextColor: OstrelColor.inkSecondary
            color: OstrelColor.ink
            font: OstrelFont.body
            selectByMouse: true
            text: root.model.draftName
            onTextEdited: root.model.draftName = text
            background: Rectangle {
                radius: 8
                color: OstrelColor.fill
                // The field's edge parts it from the ground at 3:1.
                border.width: 1
                border.color: OstrelEnvironment.surface.edge
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Name"
            onAccepted: renameButton.clicked()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            OstrelGlassButton {
                text: "Cancel"
                onClicked: root.close()
            }
            OstrelGlassButton {
                id: renameButton
                text: "Rename"
                onClicked: {
                    root.close();
                    root.model.applyName();
                }
            }
        }
    }
}
