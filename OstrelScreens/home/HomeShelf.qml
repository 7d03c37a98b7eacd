import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// One home row's horizontal shelf: the items (the children) in one row, `spacing` apart, with `inset`
// before the first and after the last, scrolling sideways when they do not fit. It shows that it
// scrolls: a scroll bar under the items while they overflow (space kept for it always, so nothing
// moves when items arrive) and, where masks render, the trailing edge fading while more lies beyond
// it. A few points above and below leave room for a card that grows under the pointer. The shelf is one
// stop of the Tab chain; the left and right arrows step between its items.
//
// The fade (HomeShelfFade) is made from its own file once the window has drawn a frame with the shelf:
// the graphical effects it needs (and the shader tools they load) then compile after Home is up, and
// Home's first frame draws no masked layers.
Flickable {
    id: root
    property real spacing: 12
    property real inset: 24
    default property alias items: row.data

    // Room above and below the items for the hover lift, and the band of the scroll bar.
    readonly property real liftRoom: 6
    readonly property real barBand: 10
    readonly property bool overflows: contentWidth > width + 0.5
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software

    height: row.height + 2 * liftRoom + barBand
    contentWidth: row.width + 2 * inset
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ScrollBar.horizontal: ScrollBar {
        objectName: "shelfScrollBar"
        policy: root.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        leftPadding: root.inset
        rightPadding: root.inset
        Accessible.ignored: true
    }

    // The fade's component once it has compiled.
    property Component trailingFade: null
    property bool trailingFadeAsked: false
    Connections {
        target: root.masked && !root.trailingFadeAsked ? root.Window.window : null
        function onFrameSwapped() {
            root.trailingFadeAsked = true;
            const fade = Qt.createComponent(Qt.resolvedUrl("HomeShelfFade.qml"), Component.Asynchronous);
            const take = () => {
                if (!root) // the shelf went (Home's rows were made again) while its fade compiled
                    return;
                if (fade.status === Component.Ready)
                    root.trailingFade = fade;
                else if (fade.status === Component.Error)
                    console.warn(fade.errorString());
            };
            if (fade.status === Component.Loading)
                fade.statusChanged.connect(take);
            else
                take();
        }
    }
    layer.enabled: root.masked && root.overflows && !root.atXEnd && root.trailingFade !== null
    layer.effect: root.trailingFade

    // The shelf is one Tab stop: the arrows step between its cards, Tab goes on past it.
    Keys.onPressed: event => event.accepted = tabStop.keyPressed(event)
    OstrelTabStop {
        id: tabStop
        group: root
    }

    // The item that takes the keyboard focus scrolls into view, `inset` from the shelf's edge.
    OstrelFocusReveal {
        flickable: root
        content: row
        margin: root.inset
        horizontal: true
        byChild: true
    }

    Row {
        id: row
        x: root.inset
        y: root.liftRoom
        spacing: root.spacing
    }
}
