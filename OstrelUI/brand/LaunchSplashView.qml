import QtQuick
import Ostrel.UI

// The launch splash: covers the window with the palette's ground and plays the brand mark's launch on
// its own clock (a LaunchSplashDriver ticked every frame), then hands over towards `destination`
// ("home": the top lies down and fades with the ground; "signIn": it flies onto `target`, the next
// screen's mark frame in window coordinates). `finished(spin)` comes once; then the splash is
// transparent, lets clicks through and stops drawing.
Item {
    id: root
    property string destination: "home"
    property bool isReady: false
    property bool paletteReady: false
    property var target: undefined
    readonly property alias driver: driver
    readonly property string palette: Pavrin.paletteFor(OstrelEnvironment.scheme === OstrelScheme.dark)
    signal finished(var spin)

    opacity: driver.finished ? 0 : 1
    Accessible.ignored: true

    LaunchSplashDriver {
        id: driver
        destination: root.destination
        isReady: root.isReady
        paletteReady: root.paletteReady
        reduceMotion: OstrelMotion.reduced
        size: Qt.size(root.width, root.height)
        target: root.target ? root.mapFromItem(null, root.target.x, root.target.y, root.target.width, root.target.height)
                            : undefined
        onFinishedWith: spin => root.finished(spin)
    }
    Rectangle {
        anchors.fill: parent
        color: Pavrin.ground(root.palette)
        opacity: driver.frame.groundOpacity
    }
    PavrinMark {
        // Half a mark of room on every side: lying down and flying, the mark reaches past its square.
        bleed: Math.min(driver.markRect.width, driver.markRect.height) / 2
        x: driver.markRect.x - bleed
        y: driver.markRect.y - bleed
        width: driver.markRect.width + 2 * bleed
        height: driver.markRect.height + 2 * bleed
        pose: driver.frame.pose
        palette: root.palette
        opacity: driver.frame.markOpacity
        Accessible.ignored: true
    }
    FrameAnimation {
        running: !driver.finished && root.visible
        onTriggered: driver.tick(elapsedTime)
    }
    MouseArea {
        anchors.fill: parent
        enabled: !driver.finished
        acceptedButtons: Qt.AllButtons
    }
}
