import QtQuick
import Ostrel.UI

// The brand block: the mark in a size × size square above the wordmark (0.9 × size wide), 12 apart.
// phase "still" shows the resting mark, "hidden" keeps its place invisibly, and "settle" runs the top
// down from `spin` (the launch splash's hand-over, else Pavrin.steadySpin) to rest, then stops
// animating. `markFrame` is the mark's square in window coordinates, for the launch splash's target.
// The mark is decorative; the wordmark carries the name.
Column {
    id: root
    property real size: Pavrin.brandSize
    property string phase: "still"
    property var spin: Pavrin.steadySpin
    readonly property rect markFrame: {
        const moved = x + y + width + height; // re-read when the brand moves
        return square.mapToItem(null, 0, 0, square.width, square.height);
    }
    readonly property string palette: Pavrin.paletteFor(OstrelEnvironment.scheme === OstrelScheme.dark)

    spacing: Pavrin.brandSpacing

    Item {
        id: square
        width: root.size
        height: root.size
        anchors.horizontalCenter: parent.horizontalCenter

        PavrinMark {
            anchors.fill: parent
            palette: root.palette
            opacity: root.phase === "hidden" ? 0 : 1
            pose: root.phase === "settle" ? Pavrin.settlePose(root.spin, settle.elapsed) : Pavrin.stillPose
            Accessible.ignored: true
        }
        FrameAnimation {
            id: settle
            property real elapsed: 0
            readonly property real duration: Pavrin.settleDuration(root.spin)
            running: root.phase === "settle" && elapsed < duration && root.visible
            onTriggered: elapsed += frameTime
        }
    }
    OstrelWordmark {
        objectName: "wordmark"
        fitWidth: root.size * Pavrin.wordmarkRatio
        anchors.horizontalCenter: parent.horizontalCenter
    }
    onPhaseChanged: settle.elapsed = 0
}
