import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The small capsule button of the glass chrome: an optional 11-px symbol and the title in semibold
// subheadline white, on a capsule of OstrelColor.fill, padded 16 at the sides, at least 28 high. The
// button grows with its title (never truncated or wrapped). Hovered, the fill is half as opaque again;
// pressed, twice as opaque and the capsule shrinks to 96% (disabled alone dims). Emits clicked().
Button {
    id: control
    property string symbol

    leftPadding: 16
    rightPadding: 16
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(28, implicitContentHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.45
    scale: down ? 0.96 : 1
    focusPolicy: Qt.StrongFocus
    // Qt's own press action does not click: assistive technology presses as a click does.
    Accessible.name: text
    Accessible.onPressAction: control.clicked()

    contentItem: Row {
        spacing: 4
        OstrelSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol !== ""
            symbol: control.symbol
            size: OstrelFont.cell.pixelSize
            color: OstrelColor.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font.family: OstrelFont.subheadline.family
            font.pixelSize: OstrelFont.subheadline.pixelSize
            font.weight: Font.DemiBold
            color: OstrelColor.ink
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }
    background: Rectangle {
        radius: height / 2
        // Made more opaque rather than lighter: lightening white would leave it as it is.
        readonly property real strength: control.down ? 2 : control.hovered ? 1.5 : 1
        color: Qt.rgba(OstrelColor.fill.r, OstrelColor.fill.g, OstrelColor.fill.b,
                       Math.min(1, OstrelColor.fill.a * strength))
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.height / 2
        }
    }
}
