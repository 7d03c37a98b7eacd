import QtQuick
import Ostrel.UI

// Makes a click anywhere in a row that holds a text field (its icon, hint or padding included) put the
// keyboard into that field. Place it first in the row, behind the row's content: clicks on the field
// itself still reach the field. A click while the field already has the keyboard changes nothing; a
// field that is disabled, read-only or sticks out of the row is not chosen.
MouseArea {
    property Item row: parent

    anchors.fill: parent
    acceptedButtons: Qt.LeftButton
    onClicked: OstrelControls.focusField(row)
}
