import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The page of one genre over its GenreModel: the band of Play (the albums grid's sort), Shuffle and
// Radio with the notice of the last start under it, the genre's artists and its albums. Beside a fold
// (vertical, or active) the leading pane holds the name, the album count, the band and the artists as
// rows, the trailing pane the albums grid; otherwise one albums grid whose header holds the band, the
// artists' shelf and the "Albums" heading. The artists load when the page shows (once per model).
//   model       the page's GenreModel
//   navigator   the tab's navigator (an artist opens its page on it)
//   session     the session (opens the artist at a row)
Item {
    id: root
    required property GenreModel model
    property LibraryNavigator navigator: null
    property SessionModel session: null

    readonly property bool sideBySide: LibraryLayout.foldSplits(OstrelEnvironment.fold)
    readonly property bool hasIndex: model.albums.index !== undefined && model.albums.index !== null
    readonly property real headingTrailing: hasIndex ? 44 : 24

    objectName: "genreScreen"
    OstrelPageChrome.title: model.name
    Component.onCompleted: model.reload()

    function openArtist(row) {
        if (root.session)
            root.session.openGenreArtist(root.navigator, root.model, row);
    }

    PageTitle {
        title: root.model.name
    }

    // The band of Play, Shuffle and Radio, and the notice line of the last start.
    component BandBlock: Column {
        width: parent ? parent.width : 0
        OstrelActionBand {
            objectName: "genreBand"
            anchors.horizontalCenter: parent.horizontalCenter
            disc: ({id: "play", symbol: "play.fill", label: "Play"})
            leading: [{id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1}]
            trailing: [{id: "radio", symbol: "dot.radiowaves.left.and.right", label: "Radio", isLit: false, scale: 1}]
            // Play follows the albums grid's sort; the model reads it when it plays.
            onDiscClicked: root.model.playInOrder(false)
            onActionTriggered: id => {
                if (id === "shuffle")
                    root.model.playInOrder(true);
                else if (id === "radio")
                    root.model.radio();
            }
        }
        PlainLine {
            width: parent.width
            visible: root.model.notice !== ""
            text: root.model.notice
            isNotice: true
        }
    }

    // Beside a fold.
    OstrelTwoPane {
        anchors.fill: parent
        visible: root.sideBySide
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
                        text: root.model.name
                        textFormat: Text.PlainText
                        font: OstrelFont.paneTitle
                        color: OstrelColor.ink
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width - 48
                        visible: text !== ""
                        text: root.model.albumCountText
                        textFormat: Text.PlainText
                        font: OstrelFont.subheadline
                        color: OstrelColor.inkSecondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                BandBlock {}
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
                        delegate: ItemDelegate {
                            id: artistRow
                            required property int index
                            required property string name
                            required property var photoItem
                            required property var photoTag
                            width: parent.width - 48
                            implicitHeight: Math.max(44, 44 + 8)
                            padding: 0
                            background: null
                            onClicked: root.openArtist(index)
                            Accessible.role: Accessible.Button
                            Accessible.name: name
                            Accessible.onPressAction: root.openArtist(index)
                            contentItem: Row {
                                spacing: 16
                                topPadding: 4
                                bottomPadding: 4
                                OstrelArtistPhoto {
                                    width: 44
                                    height: 44
                                    artwork: artistRow.photoItem ? {item: artistRow.photoItem, tag: artistRow.photoTag} : null
                                    name: artistRow.name
                                }
                                Text {
                                    width: artistRow.width - 44 - 16 - 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: artistRow.name
                                    textFormat: Text.PlainText
                                    font: OstrelFont.rowTitle
                                    color: OstrelColor.ink
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
            }
        }
        trailing: AlbumsGrid {
            model: root.model.albums
            navigator: root.navigator
            OstrelEnvironment.paneTitleAbove: false
        }
    }

    // One column: the grid with the band, the artists' shelf and the "Albums" heading as its header.
    AlbumsGrid {
        anchors.fill: parent
        visible: !root.sideBySide
        model: root.model.albums
        navigator: root.navigator
        header: Column {
            width: parent ? parent.width : 0
            BandBlock {}
            OstrelSectionHeading {
                visible: root.model.artistCount > 0
                x: 24
                width: parent.width - 24 - root.headingTrailing
                topPadding: 16
                title: "Artists"
            }
            ArtistsShelf {
                visible: root.model.artistCount > 0
                width: parent.width - (root.hasIndex ? 20 : 0)
                topPadding: 16
                artists: root.model.artists
                navigator: root.navigator
            }
            OstrelSectionHeading {
                x: 24
                width: parent.width - 24 - root.headingTrailing
                topPadding: 28
                title: "Albums"
            }
        }
    }
}
