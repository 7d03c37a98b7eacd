import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The back button of a pushed page: a chevron on a 32-wide dark circle, 24 from the leading edge;
// disabled and faded to 0.4 when the page was not pushed. Right to left, the chevron points right and
// the 24 stand on the right.
AbstractButton {
    id: root
    property bool pushed: false

    enabled: pushed
    opacity: pushed ? 1 : 0.4
    focusPolicy: Qt.TabFocus
    leftPadding: mirrored ? 0 : 24
    rightPadding: mirrored ? 24 : 0
    implicitWidth: 24 + 32
    implicitHeight: 32
    text: "Back"
    Accessible.name: "Back"
    background: null
    contentItem: Item {
        implicitWidth: 32
        implicitHeight: 32
        Rectangle {
            width: 32
            height: 32
            radius: 16
            color: OstrelColor.pageLeadFill
            OstrelFocusRing { shown: root.visualFocus }
        }
        OstrelSymbol {
            width: 32
            height: 32
            symbol: root.mirrored ? "chevron.right" : "chevron.left"
            size: OstrelFont.chromeGlyph.pixelSize
            font.weight: OstrelFont.chromeGlyph.weight
            color: OstrelColor.ink
        }
    }
}
