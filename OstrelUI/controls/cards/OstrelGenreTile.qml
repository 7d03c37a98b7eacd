import QtQuick
import Ostrel.UI

// A genre tile: the gradient of its title, 70 × scale high and 104 × scale wide (the whole offered
// width with `fillsWidth`), the title at the bottom-leading corner (captionStrong, up to two lines,
// shrinking to 80%). Lifts under the pointer; read as its title. Emits clicked().
Item {
    id: root
    property string title
    property bool fillsWidth: false
    signal clicked()

    readonly property var metrics: OstrelEnvironment.metrics

    implicitWidth: metrics.scaled104
    implicitHeight: metrics.genreTileHeight
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: clicked()
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()

    OstrelTileFill {
        anchors.fill: parent
        key: root.title
        radius: 14
    }
    Text {
        objectName: "title"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12
        width: parent.width - 24
        horizontalAlignment: Text.AlignLeft
        // A title that shrank to fit one line is laid in a box sized for the larger font: it keeps to the
        // box's bottom, on its neighbours' line.
        verticalAlignment: Text.AlignBottom
        text: root.title
        font: OstrelFont.captionStrong
        color: OstrelColor.ink
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Math.floor(OstrelFont.captionStrong.pixelSize * 0.8)
        textFormat: Text.PlainText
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
