import QtQuick
import Ostrel.UI

// The mask of a hero's fade along one axis (used by OstrelHero): vertical, the picture fades in from
// its top and out towards its bottom; horizontal, in from its leading edge and out at its trailing edge
// (late for the fading look, sooner for the wide header). The two fades of an axis never overlap (one
// ends at 0.2, the other starts at 0.4 or later), so their product is one gradient through the stops
// of both.
Rectangle {
    id: root
    property bool vertical: true
    property int style: OstrelHeroStyle.fading

    readonly property var fadeStops: {
        const trailing = vertical ? OstrelMotion.heroFadeOut
            : style === OstrelHeroStyle.wideHeader ? OstrelControls.heroWideTrailingStops() : OstrelMotion.heroFadeOutLate;
        return OstrelMotion.heroFadeIn.concat(trailing).sort((a, b) => a.location - b.location);
    }

    Component {
        id: stopMaker
        GradientStop {}
    }

    gradient: Gradient {
        orientation: root.vertical ? Gradient.Vertical : Gradient.Horizontal
        stops: root.fadeStops.map(stop => stopMaker.createObject(root, {position: stop.location,
                                                                        color: Qt.rgba(0, 0, 0, stop.opacity)}))
    }
}
