import QtQuick
import Qt5Compat.GraphicalEffects
import Ostrel.Screens

// A home shelf's trailing fade, as the shelf's layer effect (HomeShelf): the row masked so that its last
// 24 points fade to clear at the trailing edge (the leading one right to left). The effect fills the
// shelf, so the mask takes its size.
OpacityMask {
    id: fade
    maskSource: TrailingRailFade {
        width: fade.width
        height: fade.height
        mirrored: fade.LayoutMirroring.enabled
    }
}
