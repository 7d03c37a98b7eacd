import QtQuick
import Ostrel.UI

// The signed-in window's content until the session's tabs take its place: who is signed in, and the
// way to sign out (the settings page's row and button).
Item {
    id: root
    // The SessionModel: userName, signOut().
    required property QtObject session

    Column {
        anchors.centerIn: parent
        width: Math.min(420, root.width - 48)
        spacing: 16

        OstrelSettingsRow {
            objectName: "userRow"
            width: parent.width
            title: "User"
            detail: root.session ? root.session.userName : ""
            showsRule: true

            OstrelGlassButton {
                objectName: "signOutButton"
                text: "Sign Out"
                Accessible.name: text
                onClicked: root.session.signOut()
            }
        }
    }
}
