import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The About group of the settings: the version of this build, a link per document (privacy, support)
// and the note that Ostrel is independent of the Jellyfin project. Emits open(document).
Column {
    id: root
    // The document drawn as selected ("privacy", "support"), or "".
    property string selection

    signal open(string document)

    AboutBlocksModel {
        id: about
    }

    // The version and the note are read with the group's heading, as its description.
    OstrelSectionHeading {
        width: root.width
        title: "About"
        Accessible.description: "Version " + about.versionText + ". " + note.text
    }
    OstrelSettingsRow {
        objectName: "versionRow"
        width: root.width
        title: "Version"
        showsRule: true
        hidesText: true
        DigitText {
            objectName: "versionText"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: about.versionText
            font: OstrelFont.note
            color: OstrelColor.inkSecondary
            Accessible.ignored: true
        }
    }
    OstrelSettingsLink {
        objectName: "privacyLink"
        width: root.width
        title: "Privacy Policy"
        isSelected: root.selection === "privacy"
        onClicked: root.open("privacy")
    }
    OstrelSettingsLink {
        objectName: "supportLink"
        width: root.width
        title: "Support"
        isSelected: root.selection === "support"
        onClicked: root.open("support")
    }
    OstrelFootnote {
        id: note
        width: root.width
        readWithControl: true
        text: "Ostrel is an independent app and is not affiliated with the Jellyfin project."
    }
}
