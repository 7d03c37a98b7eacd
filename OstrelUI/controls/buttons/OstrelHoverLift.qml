import QtQuick
import Ostrel.UI

// The hover lift of tiles and cards: put it inside the item to lift; the item grows to 1.03 about its
// centre while the pointer is over it, easing out over 0.12 s (at once with reduced motion). It takes
// no clicks.
HoverHandler {
    id: hover
    property Item lifted: parent
    readonly property real liftScale: hovered ? 1.03 : 1

    property NumberAnimation animation: NumberAnimation {
        target: hover.lifted
        property: "scale"
        duration: OstrelMotion.reduced ? 0 : 120
        easing.type: Easing.OutQuad
    }
    onLiftScaleChanged: {
        if (!lifted)
            return;
        animation.stop();
        // Made at rest (the first value of liftScale): nothing to ease, and a running animation would
        // keep the window drawing frames.
        if (lifted.scale === liftScale)
            return;
        animation.to = liftScale;
        animation.start();
    }
}
