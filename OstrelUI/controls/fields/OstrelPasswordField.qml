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
    Accessible.passwordEdit: true
}
