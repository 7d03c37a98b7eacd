import QtQuick
import Ostrel.UI

// A wide card: a 78 × scale square picture (the cover of `artwork`, or, with a `tileTitle`, a gradient
// tile showing that title), then the title (up to two lines), an optional subtitle and an optional
// highlight line; 280 × scale wide (the offered width with `fillsWidth`), padded 12, on OstrelColor.fill
// in corners of 14; lifts under the pointer; read as one element. Right to left (LayoutMirroring,
// inherited) it mirrors whole: the picture at the right, the texts left of it aligned to its side and
// cut at their left end. Emits clicked().
Rectangle {
    id: root
    property var artwork: null
    property string title
    property string subtitle
    property string highlight
    property string tileTitle
    property bool fillsWidth: false
    signal clicked()

    readonly property var metrics: OstrelEnvironment.metrics
    readonly property real side: metrics.wideCardArtwork
    readonly property bool mirrored: LayoutMirroring.enabled

    implicitWidth: metrics.homeCardWidth
    implicitHeight: Math.max(side, texts.implicitHeight) + 24
    radius: 14
    color: OstrelColor.fill
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: [title, subtitle, highlight].filter(part => part !== "").join(", ")
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()

    Item {
        id: picture
        objectName: "picture"
        x: root.mirrored ? root.width - 12 - width : 12
        anchors.verticalCenter: parent.verticalCenter
        width: root.side
        height: root.side
        OstrelTileFill {
            anchors.fill: parent
            visible: root.tileTitle !== ""
            key: root.tileTitle
            radius: 8
            Text {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 4
                width: parent.width - 8
                horizontalAlignment: Text.AlignLeft
                text: root.tileTitle
                font.family: OstrelFont.caption.family
                font.pixelSize: OstrelFont.caption.pixelSize
                font.weight: Font.DemiBold
                color: OstrelColor.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(OstrelFont.caption.pixelSize * 0.7)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
        OstrelCover {
            anchors.fill: parent
            visible: root.tileTitle === ""
            artwork: root.artwork
            title: root.title
        }
    }
    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        x: root.mirrored ? 12 : picture.x + picture.width + 12
        width: root.width - root.side - 36
        spacing: 2
        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.title
            font: OstrelFont.rowTitle
            color: OstrelColor.ink
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Text {
            objectName: "subtitle"
            width: parent.width
            visible: root.subtitle !== ""
            horizontalAlignment: Text.AlignLeft
            text: root.subtitle
            font: OstrelFont.caption
            color: OstrelColor.inkSecondary
            elide: OstrelControls.trailingElide(text, root.mirrored)
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
        Text {
            objectName: "highlight"
            width: parent.width
            visible: root.highlight !== ""
            horizontalAlignment: Text.AlignLeft
            text: root.highlight
            font: OstrelFont.caption
            color: OstrelColor.highlight
            elide: OstrelControls.trailingElide(text, root.mirrored)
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
