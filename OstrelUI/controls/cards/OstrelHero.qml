import QtQuick
import Qt5Compat.GraphicalEffects
import Ostrel.UI

// The header of a detail page: the artwork large behind or above the title (heavy large title, up to
// two lines, shrinking to 70% before it is cut) and an optional detail line. The look comes from
// OstrelEnvironment.heroStyle:
//   scrimmed    a band 240 × scale high, the artwork cropped edge to edge (running under the top and
//               trailing safe areas) and a dark scrim under the text;
//   fading      min(max(0.65 × width, 300), 420) high, the picture inset 14 from the edges, fading into
//               the page at its top, bottom, leading and trailing edges;
//   wideHeader  as fading, the picture pinned to its top and fading out sooner at the trailing edge.
// Without artwork every look shows the text block alone. The fades are masks with OpenGL; the software
// renderer has no masks, so there the fading looks draw their picture as the scrimmed look does (edge to
// edge, under the top and trailing safe areas, the scrim under the text) rather than as a hard-edged
// inset rectangle. Read as one element.
Item {
    id: root
    property var artwork: null
    property string title
    property string detail

    readonly property int style: OstrelEnvironment.heroStyle
    readonly property var insets: OstrelEnvironment.safeInsets
    readonly property bool hasArtwork: artwork !== null && artwork !== undefined
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software
    readonly property real heroHeight: !hasArtwork ? textBlock.implicitHeight + 32
        : style === OstrelHeroStyle.scrimmed ? OstrelControls.heroBandHeight(OstrelEnvironment.scale)
        : OstrelControls.heroFadingHeight(width)

    implicitHeight: heroHeight
    implicitWidth: 400
    Accessible.role: Accessible.Heading
    Accessible.name: detail === "" ? title : title + ", " + detail

    // The picture of the scrimmed look, under the top and trailing safe areas.
    LoadedArtwork {
        objectName: "scrimmedArtwork"
        visible: root.hasArtwork && root.style === OstrelHeroStyle.scrimmed
        x: 0
        y: -root.insets.top
        width: root.width + root.insets.trailing
        height: root.height + root.insets.top
        artwork: visible ? root.artwork : null
        showsPlaceholder: false
    }
    Rectangle {
        visible: root.hasArtwork && root.style === OstrelHeroStyle.scrimmed
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: textBlock.implicitHeight + 32
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: OstrelColor.heroShadeDeep }
        }
    }

    // The picture of the fading looks, masked along both axes.
    Item {
        id: fadingPicture
        objectName: "fadingArtwork"
        visible: root.hasArtwork && root.style !== OstrelHeroStyle.scrimmed
        x: root.masked ? 14 : 0
        y: (root.masked ? 14 : 0) - root.insets.top
        width: root.masked ? root.width - 28 : root.width + root.insets.trailing
        height: root.height - y
        clip: true
        layer.enabled: root.masked && visible
        layer.effect: OpacityMask {
            maskSource: horizontalFade
        }
        Item {
            anchors.fill: parent
            layer.enabled: root.masked && fadingPicture.visible
            layer.effect: OpacityMask {
                maskSource: verticalFade
            }
            LoadedArtwork {
                width: parent.width
                height: Math.max(parent.height, width)
                y: root.style === OstrelHeroStyle.wideHeader ? 0 : (parent.height - height) / 2
                artwork: fadingPicture.visible ? root.artwork : null
                showsPlaceholder: false
            }
        }
    }
    OstrelHeroFade {
        id: verticalFade
        anchors.fill: fadingPicture
        visible: false
        vertical: true
        style: root.style
    }
    OstrelHeroFade {
        id: horizontalFade
        anchors.fill: fadingPicture
        visible: false
        vertical: false
        style: root.style
    }

    // Without masks, the scrim of the scrimmed look under the text, over the edge-to-edge picture.
    Rectangle {
        visible: root.hasArtwork && root.style !== OstrelHeroStyle.scrimmed && !root.masked
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: textBlock.implicitHeight + 32
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: OstrelColor.heroShadeDeep }
        }
    }

    Column {
        id: textBlock
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 16
        // A title on two lines stands clear of the detail line under it, not on it.
        spacing: heroTitle.lineCount > 1 ? 8 : 4
        Text {
            id: heroTitle
            objectName: "heroTitle"
            // Shrunk to fit two lines, else cut at the end of the second (see OstrelControls.fittedText).
            readonly property var fitted: OstrelControls.fittedText(root.title, OstrelFont.heroTitle, width, 2,
                                                                    Math.floor(OstrelFont.heroTitle.pixelSize * 0.7))
            width: parent.width
            // Set to the leading edge: a set alignment mirrors right to left, the one inferred from a
            // Latin name would stay at the left.
            horizontalAlignment: Text.AlignLeft
            text: fitted.text
            font: fitted.font
            color: OstrelColor.ink
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
            style: root.style === OstrelHeroStyle.scrimmed && root.hasArtwork ? Text.Normal : Text.Raised
            styleColor: OstrelColor.heroShade
        }
        Text {
            objectName: "heroDetail"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            visible: root.detail !== ""
            text: root.detail
            font: OstrelFont.subheadline
            color: OstrelColor.ink
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
