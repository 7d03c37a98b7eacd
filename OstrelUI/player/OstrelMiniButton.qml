import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A round glass glyph button of the mini player and the play-on page: the symbol at 18 medium, its lit
// form and green ink while `isLit` (the symbol alone changes colour when it has no lit form), over the
// 36-wide hover circle that is all its hit area. `label` is what a screen reader says.
AbstractButton {
    id: root
    property string symbol
    property string label
    property bool isLit: false
    // `isToggle`: a toggle (Shuffle, Repeat, the queue and lyrics panes), checked while `isOn` (while
    // lit unless told otherwise), as a screen reader reads it; a click toggles the button's own mark
    // before the state it shows follows.
    property bool isToggle: false
    property bool isOn: isLit
    checkable: isToggle
    checked: isToggle && isOn
    onToggled: checked = Qt.binding(() => root.isToggle && root.isOn)

    implicitWidth: 36
    implicitHeight: 36
    focusPolicy: Qt.TabFocus
    text: label
    Accessible.name: label
    Accessible.role: Accessible.Button

    background: null
    contentItem: OstrelHoverCircle {
        OstrelLitSymbol {
            anchors.centerIn: parent
            name: root.symbol
            isLit: root.isLit
            size: OstrelFont.miniButtonGlyph.pixelSize
            font.weight: OstrelFont.miniButtonGlyph.weight
        }
        OstrelFocusRing { shown: root.visualFocus; cornerRadius: Math.min(width, height) / 2 }
    }
}
