import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A mode button of the Now Playing page's mode row (shuffle, repeat, lyrics, queue…): the symbol at
// 20 medium, 22 high, pale green while `isLit` (in its lit form where it has one) and secondary ink
// otherwise, over the 36-wide hover circle that is all its hit area. Lit, the circle holds a faint
// green disc too, so that every lit button reads alike, whether or not its symbol has a filled form.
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
        Rectangle {
            objectName: "litDisc"
            anchors.centerIn: parent
            width: 36
            height: 36
            radius: 18
            visible: root.isLit
            color: Qt.rgba(OstrelColor.accentInk.r, OstrelColor.accentInk.g, OstrelColor.accentInk.b, 0.16)
        }
        OstrelSymbol {
            anchors.centerIn: parent
            height: 22
            symbol: OstrelControls.litSymbol(root.symbol, root.isLit)
            size: OstrelFont.toolbarIcon.pixelSize
            font.weight: OstrelFont.toolbarIcon.weight
            color: root.isLit ? OstrelColor.accentInk : OstrelColor.inkSecondary
        }
        OstrelFocusRing { shown: root.visualFocus; cornerRadius: Math.min(width, height) / 2 }
    }
}
