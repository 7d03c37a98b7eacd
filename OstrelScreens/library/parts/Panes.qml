import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The frame of the detail pages (album, artist, playlist, folder): a head, the band under it, an
// optional lead section and the content, laid out as two panes or one scrolling column by the
// window's shell, its fold and the space the page has.
//
//     Panes {
//         anchors.fill: parent
//         isSectioned: false
//         head: CoverHead { … }          // any item; it is moved into its place and sized across
//         band: OstrelActionBand { … }
//         lead: Item {}                  // only shown when isSectioned
//         content: ContextTrackTable { … }
//     }
//
// Layouts (`layout`, see LibraryLayout.panesLayout):
//   "split"          sidebar shell, not sectioned, page area at least 720 wide (the held decision during
//                    a live resize): head and band in a 280 column (no scroll bar) beside the content.
//   "scroll"         one scrolling column of head, band and the sections block (sidebar sectioned: the
//                    head in the wide-header hero style; the lead never shows unless sectioned).
//   "horizontalFold" an active horizontal fold: the head above (a cover head beside its titles, its
//                    cover side min(220, fold top − 32)), the band fixed below it over the sections.
//   "verticalFold"   any vertical fold: head (fading hero style), band and the lead (16 above and
//                    below) in the leading 40 %, the content in the trailing pane (16 above and below
//                    when sectioned).
// The sections block is the lead then the content, 28 apart, 16 above and below, when sectioned; else
// the content alone. A head with a `stackedSide` property (CoverHead) gets the side to draw its cover
// beside its titles in the horizontal fold, and undefined elsewhere.
Item {
    id: root
    property Item head: null
    property Item band: null
    property Item lead: null
    property Item content: null
    property bool isSectioned: false

    readonly property bool wide: LibraryLayout.panesWide(OstrelEnvironment.paneHold, width)
    readonly property string layout: LibraryLayout.panesLayout(OstrelEnvironment.shell, OstrelEnvironment.fold,
                                                               wide, isSectioned)
    readonly property var stackedSide: layout === "horizontalFold"
        ? LibraryLayout.stackedCoverSide(OstrelEnvironment.fold) : undefined
    readonly property var split: layout === "horizontalFold"
        ? OstrelLayout.twoPane(OstrelEnvironment.fold, {kind: "half"}, width, height)
        : layout === "verticalFold"
            ? OstrelLayout.twoPane(OstrelEnvironment.fold, {kind: "ratio", value: 0.4}, width, height)
            : null
    readonly property real leadingSize: layout === "split" ? 280 : split ? split.leadingSize : width
    readonly property real gapSize: split ? split.gapSize : 0
    // Right to left, the leading pane is on the right.
    readonly property bool mirrored: LayoutMirroring.enabled

    objectName: "panes"

    function place(item, column) {
        if (!item)
            return;
        item.parent = column;
        item.visible = true;
        item.width = Qt.binding(() => column.width);
    }
    function hide(item) {
        if (!item)
            return;
        item.parent = root;
        item.visible = false;
    }
    function arrange() {
        const items = [head, band, lead, content];
        for (const item of items)
            hide(item);
        sections.visible = false;
        sections.parent = root;
        const sectionsOrContent = () => {
            if (!isSectioned) {
                return content;
            }
            place(lead, sections);
            place(content, sections);
            sections.visible = true;
            return sections;
        };
        leadingColumn.OstrelEnvironment.heroStyle = undefined;
        if (layout === "split") {
            place(head, leadingColumn);
            place(band, leadingColumn);
            place(content, trailingColumn);
        } else if (layout === "horizontalFold") {
            place(head, leadingColumn);
            place(band, bandSlot);
            const rest = sectionsOrContent();
            if (rest === sections) {
                sections.parent = trailingColumn;
                sections.width = Qt.binding(() => trailingColumn.width);
            } else {
                place(rest, trailingColumn);
            }
        } else if (layout === "verticalFold") {
            leadingColumn.OstrelEnvironment.heroStyle = OstrelHeroStyle.fading;
            place(head, leadingColumn);
            place(band, leadingColumn);
            if (isSectioned) {
                leadPad.visible = true;
                place(lead, leadPad);
                leadPad.parent = leadingColumn;
                leadPad.width = Qt.binding(() => leadingColumn.width);
            }
            place(content, trailingColumn);
        } else {
            if (OstrelEnvironment.shell === OstrelShell.sidebar && isSectioned)
                leadingColumn.OstrelEnvironment.heroStyle = OstrelHeroStyle.wideHeader;
            place(head, leadingColumn);
            place(band, leadingColumn);
            const rest = sectionsOrContent();
            if (rest === sections) {
                sections.parent = leadingColumn;
                sections.width = Qt.binding(() => leadingColumn.width);
            } else {
                place(rest, leadingColumn);
            }
        }
        if (head && "stackedSide" in head)
            head.stackedSide = Qt.binding(() => root.stackedSide);
    }
    onLayoutChanged: arrange()
    onHeadChanged: arrange()
    onBandChanged: arrange()
    onLeadChanged: arrange()
    onContentChanged: arrange()
    onIsSectionedChanged: arrange()
    Component.onCompleted: arrange()

    // The sections block: the lead, then the content.
    Column {
        id: sections
        visible: false
        spacing: 28
        topPadding: 16
        bottomPadding: 16
    }
    // The lead beside a vertical fold, 16 above and below.
    Column {
        id: leadPad
        visible: false
        topPadding: 16
        bottomPadding: 16
    }

    Flickable {
        id: leadingPane
        objectName: "leadingPane"
        x: root.mirrored && root.layout !== "horizontalFold" ? root.width - width : 0
        y: 0
        width: root.leadingSize
        height: root.layout === "horizontalFold" ? root.split.leadingSize : root.height
        contentWidth: width
        contentHeight: leadingColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: root.layout === "split" ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
        }
        Column {
            id: leadingColumn
            width: leadingPane.width
            spacing: 0
        }
    }

    Column {
        id: bandColumn
        visible: root.layout === "horizontalFold"
        x: 0
        y: root.layout === "horizontalFold" ? root.split.leadingSize + root.gapSize : 0
        width: root.width
        Column {
            id: bandSlot
            width: parent.width
        }
    }

    Flickable {
        id: trailingPane
        objectName: "trailingPane"
        visible: root.layout !== "scroll"
        readonly property real start: root.layout === "horizontalFold" ? 0 : root.leadingSize + root.gapSize
        x: root.mirrored ? 0 : start
        y: root.layout === "horizontalFold" ? bandColumn.y + bandColumn.height : 0
        width: root.layout === "horizontalFold" ? root.width : Math.max(0, root.width - start)
        height: Math.max(0, root.height - y)
        contentWidth: width
        contentHeight: trailingColumn.implicitHeight + trailingColumn.topPadding + trailingColumn.bottomPadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: trailingColumn
            width: trailingPane.width
            topPadding: root.layout === "verticalFold" && root.isSectioned ? 16 : 0
            bottomPadding: topPadding
        }
    }
}
