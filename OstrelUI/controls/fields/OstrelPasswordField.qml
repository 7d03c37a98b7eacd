import QtQuick

// The styled field for a password: what is typed shows as dots and never reaches the accessibility
// tree. Being its own type matters: a screen reader may ask for the field's interface while it is
// still being built, before an `echoMode` set where it is used has been applied, and the type is
// what the password interface is chosen by then.
OstrelTextField {
    echoMode: TextInput.Password
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
    // Set, so that the dots start at the leading edge right to left too (they carry no direction).
    horizontalAlignment: TextInput.AlignLeft
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText
    // The style's prompt takes its side from its own text (a Latin prompt stays at the left); set to
    // the leading edge it follows a right-to-left layout as the typed text does.
    Component.onCompleted: {
        for (const child of children) {
            if (String(child).indexOf("PlaceholderText") >= 0)
                child.horizontalAlignment = Text.AlignLeft;
        }
    }
    Accessible.passwordEdit: true
}
