import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// One home row's horizontal shelf: the items (the children) in one row, `spacing` apart, with `inset`
// before the first and after the last, scrolling sideways when they do not fit. It shows that it
// scrolls: where masks render, the trailing edge fades while part of a card lies past it (never over a
// card shown whole), and a thin scroll bar under the items shows while the pointer is on it or the
// shelf moves (its band kept always, so nothing moves when items arrive). A few points above and below
// leave room for a card that grows under the pointer. Right to left the first item is at the right and
// the shelf opens scrolled to its right end, and keeps its place from that end as items arrive or the
// width changes (ShelfEdges). The shelf is one stop of the Tab chain; the left and right arrows step
// between its items.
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
    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property bool overflows: OstrelLayout.shelfOverflows(width, row.width, inset)
    readonly property bool fadesTrailing: OstrelLayout.shelfFadesTrailing(width, contentX, row.width, inset, mirrored)
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software

    height: row.height + 2 * liftRoom + barBand
    contentWidth: row.width + 2 * inset
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    // Right to left: how far the view stands from the content's right end, kept as the content or the
    // view changes width (a Flickable keeps its distance from the left end). Kept once the shelf is
    // built: while it is built, a binding that reads its width (fadesTrailing) sizes it, and moving the
    // view then would change what that binding reads while it runs (a binding loop).
    property real fromRightEnd: 0
    property bool keepingPlace: false
    property bool built: false
    function keepPlace() {
        if (!mirrored || !built)
            return;
        keepingPlace = true;
        contentX = Math.max(0, OstrelLayout.shelfStartX(width, row.width, inset, true) - fromRightEnd);
        keepingPlace = false;
    }
    onContentXChanged: {
        if (mirrored && built && !keepingPlace)
            fromRightEnd = Math.max(0, OstrelLayout.shelfStartX(width, row.width, inset, true) - contentX);
    }
    onContentWidthChanged: keepPlace()
    onWidthChanged: keepPlace()
    onMirroredChanged: {
        if (!built)
            return;
        fromRightEnd = 0;
        contentX = OstrelLayout.shelfStartX(width, row.width, inset, mirrored);
    }
    Component.onCompleted: {
        built = true;
        fromRightEnd = 0;
        keepPlace();
    }

    ScrollBar.horizontal: ScrollBar {
        id: bar
        objectName: "shelfScrollBar"
        // Shown while the pointer is on it or the shelf moves; thin, and a little thicker under the
        // pointer.
        policy: root.overflows ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        leftPadding: root.inset
        rightPadding: root.inset
        topPadding: 3
        bottomPadding: 3
        Accessible.ignored: true
        contentItem: Rectangle {
            implicitHeight: bar.hovered || bar.pressed ? 6 : 4
            implicitWidth: 4
            radius: height / 2
            color: bar.pressed ? OstrelColor.tableSelectionEdge : OstrelColor.outline
            opacity: bar.policy === ScrollBar.AlwaysOff || !(bar.active && bar.size < 1) ? 0 : 1
            Behavior on opacity {
                enabled: !OstrelMotion.reduced
                NumberAnimation { duration: 200 }
            }
        }
        background: null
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
    layer.enabled: root.masked && root.fadesTrailing && root.trailingFade !== null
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
        x: OstrelLayout.shelfRowX(root.width, width, root.inset, root.mirrored)
        y: root.liftRoom
        spacing: root.spacing
    }
}
