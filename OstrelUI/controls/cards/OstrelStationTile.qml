import QtQuick
import Ostrel.UI

// A station: as a compact tile (`style` "tile": the glyph in the highlight over the title, 124 × 72
// at scale 1 and growing with it; top-leading at scale 1, vertically centred above) or as one row of a
// stack (`style` "row": glyph, semibold title, the height that makes `stackCount` rows 12 apart as tall
// as a mix card). On OstrelColor.fill in corners of 14; lifts under the pointer. Emits clicked().
Rectangle {
    id: root
    property string symbol
    property string title
    property string style: "tile"
    property int stackCount: 1
    signal clicked()

    readonly property var metrics: OstrelEnvironment.metrics
    readonly property bool isRow: style === "row"

    implicitWidth: isRow ? 280 : metrics.scaled124
    implicitHeight: isRow ? metrics.stationTileHeight(stackCount) : metrics.scaled72
    radius: 14
    color: OstrelColor.fill
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()

    Column {
        visible: !root.isRow
        x: 12
        y: root.metrics.scale > 1 ? (root.height - height) / 2 : 12
        width: root.width - 24
        spacing: 2
        OstrelSymbol {
            // Anchored, so that it keeps to the leading edge right to left too.
            anchors.left: parent.left
            symbol: root.symbol
            size: OstrelFont.cardTitle.pixelSize + 4
            color: OstrelColor.highlight
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.title
            font: OstrelFont.captionStrong
            color: OstrelColor.ink
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(OstrelFont.captionStrong.pixelSize * 0.8)
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    Row {
        visible: root.isRow
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: root.width - 32
        spacing: 16
        OstrelSymbol {
            width: 28
            symbol: root.symbol
            size: OstrelFont.cardTitle.pixelSize + 4
            color: OstrelColor.highlight
        }
        Text {
            objectName: "title"
            width: parent.width - 44
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            text: root.title
            font.family: OstrelFont.rowTitle.family
            font.pixelSize: OstrelFont.rowTitle.pixelSize
            font.weight: Font.DemiBold
            color: OstrelColor.ink
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }
    OstrelHoverLift {}
    TapHandler {
        onTapped: root.clicked()
    }
    OstrelFocusRing {
        shown: root.activeFocus
        cornerRadius: 14
    }
}
