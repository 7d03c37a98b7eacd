import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The favourite toggle: "heart", or "heart.fill" in pale green when `isOn`. Large, an 18-px glyph at
// the trailing edge of a 44 square that takes the clicks; small, the glyph alone at `size`. Read as
// "Favourite" or "Unfavourite". Emits clicked(); the caller flips the favourite.
AbstractButton {
    id: control
    property bool isOn: false
    property bool isLarge: false
    property real size: OstrelFont.body.pixelSize

    implicitWidth: isLarge ? 44 : glyph.implicitWidth
    implicitHeight: isLarge ? 44 : glyph.implicitHeight
    focusPolicy: Qt.StrongFocus
    Accessible.name: isOn ? qsTr("Unfavourite") : qsTr("Favourite")

    contentItem: Item {
        OstrelSymbol {
            id: glyph
            objectName: "glyph"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            symbol: OstrelControls.litSymbol("heart", control.isOn)
            size: control.isLarge ? OstrelFont.icon.pixelSize : control.size
            color: control.isOn ? OstrelColor.accentInk : OstrelColor.ink
            opacity: control.down ? 0.6 : control.enabled ? 1 : 0.45
        }
    }
    background: Item {
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 8
        }
    }
}
