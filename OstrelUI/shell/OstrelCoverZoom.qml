import QtQuick
import Qt5Compat.GraphicalEffects
import Ostrel.UI

// Presents `cover` over the content (this item's children) so that it grows out of the toolbar
// player's display (`displayFrame`, window coordinates, undefined when the toolbar player is not
// shown) and shrinks back into it. `isPresented` is the only input: the caller opens and closes it.
// While presented, the content reads OstrelEnvironment.isCovered true and the cover false. Opening
// takes the keyboard focus from wherever it was. The collapsed layer is clipped to the display's
// rounded rectangle: by a mask with OpenGL, by a plain rectangular clip with the software renderer.
// States and geometry: CoverZoomState.
Item {
    id: root
    property bool isPresented: false
    property Component cover: null
    property var displayFrame: undefined
    default property alias content: contentBox.data

    readonly property alias state: zoomState
    readonly property alias layerItem: layer
    property real expansion: 0
    property real fade: 0
    readonly property var geometry: zoomState.geometry(displayFrame, readerFrame())
    readonly property bool masks: GraphicsInfo.api !== GraphicsInfo.Software

    // The zoom's frame in window coordinates (the arguments only make bindings follow these values).
    function readerFrame() {
        const topLeft = root.mapToItem(null, 0, 0);
        return Qt.rect(topLeft.x, topLeft.y, width, height);
    }

    CoverZoomState {
        id: zoomState
        isPresented: root.isPresented
        onOpening: {
            // Take the keyboard from whatever holds it (a search field, a row).
            const window = root.Window.window;
            for (let item = window ? window.activeFocusItem : null; item && item !== window.contentItem;
                 item = window.activeFocusItem)
                item.focus = false;
        }
        onIsExpandedChanged: root.follow()
    }
    Component.onCompleted: {
        zoomState.appear();
        follow();
    }

    function follow() {
        openMotion.stop();
        closeMotion.stop();
        if (zoomState.motion === 1) {
            openMotion.start();
        } else if (zoomState.motion === 2) {
            closeMotion.generation = zoomState.generation;
            closeMotion.start();
        } else {
            root.expansion = zoomState.isExpanded ? 1 : 0;
            root.fade = zoomState.isExpanded ? 1 : 0;
        }
    }

    ParallelAnimation {
        id: openMotion
        NumberAnimation {
            target: root
            property: "expansion"
            to: 1
            duration: OstrelMotion.lift.duration
            easing.type: OstrelMotion.lift.easingType
            easing.bezierCurve: OstrelMotion.lift.bezierCurve
        }
        NumberAnimation {
            target: root
            property: "fade"
            to: 1
            duration: OstrelMotion.quick.duration
            easing.type: OstrelMotion.quick.easingType
        }
    }
    ParallelAnimation {
        id: closeMotion
        property int generation: 0
        NumberAnimation {
            target: root
            property: "expansion"
            to: 0
            duration: OstrelMotion.settle.duration
            easing.type: OstrelMotion.settle.easingType
            easing.bezierCurve: OstrelMotion.settle.bezierCurve
        }
        SequentialAnimation {
            PauseAnimation { duration: OstrelMotion.delayedFade.delay }
            NumberAnimation {
                target: root
                property: "fade"
                to: 0
                duration: OstrelMotion.delayedFade.duration
                easing.type: OstrelMotion.delayedFade.easingType
            }
        }
        onFinished: zoomState.closeFinished(generation)
    }

    Item {
        id: contentBox
        anchors.fill: parent
        OstrelEnvironment.isCovered: root.isPresented
    }

    Item {
        id: layer
        objectName: "coverLayer"
        visible: zoomState.isMounted
        anchors.fill: parent
        enabled: root.isPresented
        opacity: root.fade
        scale: root.geometry.scale + (1 - root.geometry.scale) * root.expansion
        transform: Translate {
            x: root.geometry.dx * (1 - root.expansion)
            y: root.geometry.dy * (1 - root.expansion)
        }
        OstrelEnvironment.isCovered: false

        Item {
            id: maskBox
            objectName: "coverMask"
            anchors.centerIn: parent
            width: root.width + 400 * root.expansion
            height: root.geometry.collapsedHeight + (root.height + 400 - root.geometry.collapsedHeight) * root.expansion
            readonly property real cornerRadius: root.geometry.cornerRadius * (1 - root.expansion)
            clip: !root.masks
            layer.enabled: root.masks && zoomState.isMounted && cornerRadius > 0
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: maskBox.width
                    height: maskBox.height
                    radius: maskBox.cornerRadius
                }
            }
            Loader {
                x: (maskBox.width - root.width) / 2
                y: (maskBox.height - root.height) / 2
                width: root.width
                height: root.height
                active: zoomState.isMounted
                sourceComponent: root.cover
            }
        }
    }
}
