import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The "Player" section of the settings page: whether Ostrel on other devices can play here, the name
// it is offered under (typed in place; Return or leaving the field stores it trimmed, and a name of
// blanks goes back to the computer's name) and, while available, speaker mode.
Column {
    id: root
    required property RemoteSettingsModel remote
    // The player name being typed.
    property string draft

    function loadDraft() {
        draft = remote.customName;
        field.text = draft;
    }
    function commit() {
        draft = remote.commitPlayerName(field.text);
        field.text = draft;
    }

    Component.onCompleted: loadDraft()

    OstrelSectionHeading {
        width: root.width
        title: "Player"
    }
    OstrelToggleRow {
        objectName: "availableRow"
        width: root.width
        title: "Available as a player"
        showsRule: true
        isOn: root.remote.available
        note: root.remote.available ? "" : footnote.text
        onToggled: isOn => root.remote.available = isOn
    }
    OstrelSettingsRow {
        id: nameRow
        objectName: "playerNameRow"
        width: root.width
        title: "Player name"
        showsRule: true
        // The field is named by the title.
        hidesText: true

        TextField {
            id: field
            objectName: "playerNameField"
            width: 170
            height: 28
            leftPadding: 8
            rightPadding: 8
            topPadding: 0
            bottomPadding: 0
            // Set, so that it mirrors right to left: the name reads from the leading edge.
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            font: OstrelFont.note
            color: OstrelColor.ink
            placeholderText: root.remote.defaultName
            placeholderTextColor: OstrelColor.inkSecondary
            selectByMouse: true
            background: Rectangle {
                radius: 8
                color: OstrelColor.fill
                // The field's edge parts it from the ground at 3:1.
                border.width: 1
                border.color: OstrelEnvironment.surface.edge
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Player name"
            Accessible.description: placeholderText
            onAccepted: root.commit()
            onActiveFocusChanged: {
                if (!activeFocus)
                    root.commit();
            }
        }
        // A click anywhere in the row puts the insertion point in the field.
        TapHandler {
            parent: nameRow
            onTapped: field.forceActiveFocus()
        }
    }
    OstrelToggleRow {
        objectName: "speakerModeRow"
        visible: root.remote.available
        width: root.width
        title: "Speaker mode"
        showsRule: true
        isOn: root.remote.speakerMode
        note: footnote.text
        onToggled: isOn => root.remote.speakerMode = isOn
    }
    // Read with the switch it explains: speaker mode while it is shown, else "Available as a player".
    OstrelFootnote {
        id: footnote
        objectName: "playerFootnote"
        width: root.width
        text: root.remote.available ? "Speaker mode keeps the computer awake while Ostrel is open."
                                    : "Ostrel on your other devices can play here while on the same network."
        readWithControl: true
    }
}
