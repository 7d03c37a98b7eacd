import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// "New playlist": a name field with "Create" (always enabled; a blank name creates nothing) and
// "Cancel". Emits create(name) with the text as it is when "Create" is chosen.
Dialog {
    id: root
    signal create(string name)

    title: "New playlist"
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

    // Opens with an empty field.
    function ask() {
        field.text = "";
        open();
        field.forceActiveFocus();
    }

    background: Rectangle {
        radius: 12
        color: "#2a2a2d"
        border.color: OstrelColor.rule
    }
    header: Text {
        objectName: "dialogTitle"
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
            objectName: "playlistNameField"
            width: parent.width
            placeholderText: "Name"
            placeholderTextColor: OstrelColor.inkSecondary
            color: OstrelColor.ink
            font: OstrelFont.body
            selectByMouse: true
            background: Rectangle {
                radius: 8
                color: OstrelColor.fill
                // The field's edge parts it from the ground at 3:1.
                border.width: 1
                border.color: OstrelEnvironment.surface.edge
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Name"
            onAccepted: createButton.clicked()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            OstrelGlassButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: root.close()
            }
            OstrelGlassButton {
                id: createButton
                objectName: "createButton"
                text: "Create"
                onClicked: {
                    const name = field.text;
                    root.close();
                    root.create(name);
                }
            }
        }
    }
}
