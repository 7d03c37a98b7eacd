import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The page of one genre over its GenreModel: the band of Play (in the albums grid's sort), Shuffle and
// Radio with the notice of the last start under it, the genre's artists and its albums. Beside a fold
// (vertical, or active) the leading pane holds the name, the album count, the band and the artists as
// rows, the trailing pane the albums grid; otherwise one albums grid whose header holds the band, the
// artists' shelf and the "Albums" heading. The artists load when the page shows (once per model).
//   model         the page's GenreModel
//   navigator     the tab's navigator (artists and albums open on it)
//   actions       the session's LibraryActions (the shelf's menus)
//   queueActions  the session's QueueActions (the queue menus of artist rows and album cells)
Item {
    id: root
    // The page item whose chrome (the window's title and page actions) this page sets.
    property Item chromePage: root
    required property GenreModel model
    property LibraryNavigator navigator: null
    property LibraryActions actions: null
    property QueueActions queueActions: null

    readonly property bool sideBySide: LibraryLayout.foldSplits(OstrelEnvironment.fold)
    readonly property bool hasIndex: model.albums.index !== undefined && model.albums.index !== null
    // The single column's headings end where the album grid under them ends: 44 from the trailing edge
    // where the grid leaves room for the letter strip (the tabs shell), else 24 (the trailing edge is
    // the left one when laid out right to left).
    readonly property real headingTrailing: hasIndex && OstrelEnvironment.shell === OstrelShell.tabs ? 44 : 24

    objectName: "genreScreen"
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "title"
        value: pageTitle.shownTitle
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "subtitle"
        value: pageTitle.shownDetail
    }
    Component.onCompleted: model.reload()

    // The chrome's title; the single column shows it at its top (the two panes name the genre in
    // their head).
    PageTitle {
        id: pageTitle
        title: root.model.name
        showsHead: false
    }

    // The band of Play, Shuffle and Radio, and the notice line of the last start.
    component BandBlock: Column {
        // The page this part belongs to (an inline component sees only its own scope).
        property var page: null
        OstrelActionBand {
            objectName: "genreBand"
            anchors.horizontalCenter: parent.horizontalCenter
            disc: ({id: "play", symbol: "play.fill", label: "Play"})
            leading: [{id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1}]
            trailing: [{id: "radio", symbol: "dot.radiowaves.left.and.right", label: "Radio", isLit: false, scale: 1}]
            // Play follows the albums grid's sort: the model plays in the sort its albums show.
            onDiscClicked: page.model.playInOrder(false)
            onActionTriggered: id => {
                if (id === "shuffle")
                    page.model.playInOrder(true);
                else if (id === "radio")
                    page.model.radio();
            }
        }
        PlainLine {
            objectName: "genreNotice"
            width: parent.width
            visible: page.model.notice !== ""
            text: page.model.notice
            isNotice: true
        }
    }

    Loader {
        anchors.fill: parent
        // The page starts under the window's toolbar band (the top safe inset); what it holds sees
        // no top inset of its own.
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        OstrelEnvironment.safeInsets: OstrelLayout.insets(0, root.OstrelEnvironment.safeInsets.leading,
                                                          root.OstrelEnvironment.safeInsets.bottom,
                                                          root.OstrelEnvironment.safeInsets.trailing)
        sourceComponent: root.sideBySide ? twoPanes : oneColumn
    }

    Component {
        id: twoPanes
        OstrelTwoPane {
            split: ({kind: "ratio", value: 0.4})
            leading: Flickable {
                contentHeight: leadingColumn.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: leadingColumn
                    width: parent.width
                    Column {
                        width: parent.width
                        padding: 24
                        spacing: 2
                        Text {
                            width: parent.width - 48
                            horizontalAlignment: Text.AlignLeft
                            text: root.model.name
                            textFormat: Text.PlainText
                            font: OstrelFont.paneTitle
                            color: OstrelColor.ink
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Text {
                            width: parent.width - 48
                            horizontalAlignment: Text.AlignLeft
                            visible: text !== ""
                            text: root.model.albumCountText
                            textFormat: Text.PlainText
                            font: OstrelFont.subheadline
                            color: OstrelColor.inkSecondary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    BandBlock {
                        page: root
                        width: parent.width
                    }
                    Column {
                        width: parent.width
                        visible: root.model.artistCount > 0
                        leftPadding: 24
                        rightPadding: 24
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 8
                        OstrelSectionHeading {
                            width: parent.width - 48
                            title: "Artists"
                        }
                        Repeater {
                            model: root.model.artists
                            delegate: GenreArtistRow {
                                width: parent.width - 48
                                navigator: root.navigator
                                queueActions: root.queueActions
                            }
                        }
                    }
                }
            }
            trailing: AlbumsGrid {
                model: root.model.albums
                navigator: root.navigator
                queueActions: root.queueActions
                chromePage: root.chromePage
                OstrelEnvironment.paneTitleAbove: false
            }
        }
    }

    Component {
        id: oneColumn
        AlbumsGrid {
            model: root.model.albums
            navigator: root.navigator
            queueActions: root.queueActions
            chromePage: root.chromePage
            header: Component {
                Column {
                    width: parent ? parent.width : 0
                    PageTitle {
                        objectName: "genreTitle"
                        width: parent.width
                        title: root.model.name
                    }
                    BandBlock {
                        page: root
                        width: parent.width
                    }
                    Item {
                        width: parent.width
                        height: 16
                        visible: root.model.artistCount > 0
                    }
                    OstrelSectionHeading {
                        x: LayoutMirroring.enabled ? root.headingTrailing : 24
                        width: parent.width - 24 - root.headingTrailing
                        visible: root.model.artistCount > 0
                        title: "Artists"
                    }
                    Item {
                        width: parent.width
                        height: 16
                        visible: root.model.artistCount > 0
                    }
                    ArtistsShelf {
                        x: LayoutMirroring.enabled && root.hasIndex ? 20 : 0
                        width: parent.width - (root.hasIndex ? 20 : 0)
                        visible: root.model.artistCount > 0
                        artists: root.model.artists
                        actions: root.actions
                        navigator: root.navigator
                    }
                    Item {
                        width: parent.width
                        height: 28
                    }
                    OstrelSectionHeading {
                        x: LayoutMirroring.enabled ? root.headingTrailing : 24
                        width: parent.width - 24 - root.headingTrailing
                        title: "Albums"
                    }
                    Item {
                        width: parent.width
                        height: 16
                    }
                }
            }
        }
    }
}
