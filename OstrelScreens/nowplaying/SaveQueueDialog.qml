import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// "Save as playlist": the name of the queue's new playlist, "Save" and "Cancel". Shown while the model
// is naming; closing it (either button, Escape) ends the naming. "Save" saves the queue under the name
// (a blank one saves nothing).
Dialog {
    id: root
    required property NowPlayingModel model

    title: "Save as playlist"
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

    onOpened: field.forceActiveFocus()
    onClosed: model.isNaming = false

    Connections {
        target: root.model
        function onIsNamingChanged() {
            if (root.model.isNaming)
                root.open();
            else
                root.close();
        }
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
            objectName: "saveNameField"
            width: parent.width
            text: root.model.name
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
            onTextEdited: root.model.name = text
            onAccepted: saveButton.clicked()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            OstrelGlassButton {
                objectName: "cancelSave"
                text: "Cancel"
                onClicked: root.close()
            }
            OstrelGlassButton {
                id: saveButton
                objectName: "saveQueue"
                text: "Save"
                onClicked: {
                    root.model.save();
                    root.close();
                }
            }
        }
    }
}
