import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The home page, "Music" on Jellyfin: the user's home rows in their order, only those with something
// to show (Stations always) and, until the first load has ended, the rows still waiting for it with
// placeholders in their place (so nothing moves when they arrive); Mixes for you and Stations paired
// side by side from 760 wide; the failure
// text with "Try Again" above the rows after a failed refresh (the whole page when no row has
// content), "Your Jellyfin server is slow to answer." there once a load has waited long (SlowNotice), the
// notice of the latest start, and the waiting mark below the rows while loading.
// `home` is the session's HomeModel, `navigator` the Home tab's; the loads run while the page is
// shown (HomeLoads). Emits openNewestAlbums() from the Recently added heading.
Item {
    id: root
    required property HomeModel home
    property LibraryNavigator navigator: null
    // Playlist edits restart the refresh.
    property int revision: 0
    signal openNewestAlbums()

    readonly property bool loading: home.state === "loading"
    // The rows in their order, as one text that changes only when the arrangement does (a width past
    // the pairing edge, a row placed or taken away), so the rows are not built again when the width or
    // a row's waiting changes; none until the page has its width.
    readonly property string arrangement: {
        root.home.placedRows;
        const arranged = root.width > 0 && !root.home.showsFailure ? root.home.arrangedRows(root.width) : [];
        return arranged.join(" ");
    }

    objectName: "homePage"
    OstrelPageChrome.title: "Music"
    OstrelPageChrome.subtitle: home.subtitle

    HomeLoads {
        model: root.home
        revision: root.revision
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.height + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // What takes the keyboard focus in the rows scrolls into view, 16 from the page's edge.
        OstrelFocusReveal {
            flickable: scroll
            content: column
            margin: 16
        }

        Column {
            id: column
            y: 16 + root.OstrelEnvironment.safeInsets.top
            width: scroll.width
            spacing: 28

            Column {
                x: 24
                width: parent.width - 48
                spacing: 4
                Text {
                    objectName: "pageTitle"
                    width: parent.width
                    // Set, so that it mirrors: right to left the line stands at the right edge.
                    horizontalAlignment: Text.AlignLeft
                    text: "Music"
                    textFormat: Text.PlainText
                    font: OstrelFont.pageTitle
                    color: OstrelColor.ink
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "subtitle"
                    width: parent.width
                    // Set, so that it mirrors: right to left the line stands at the right edge.
                    horizontalAlignment: Text.AlignLeft
                    text: root.home.subtitle
                    textFormat: Text.PlainText
                    font: OstrelFont.note
                    color: OstrelColor.inkSecondary
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            LoadFailure {
                objectName: "failure"
                width: parent.width
                loadState: root.home.state
                onRetry: root.home.reloadNow()
            }
            SlowNotice {
                objectName: "slowNotice"
                x: 24
                width: parent.width - 48
                waiting: root.loading
                alignment: Text.AlignLeft
            }
            Text {
                objectName: "notice"
                x: 24
                width: parent.width - 48
                visible: text !== ""
                horizontalAlignment: Text.AlignLeft
                text: root.home.notice
                textFormat: Text.PlainText
                font: OstrelFont.subheadline
                color: OstrelColor.highlight
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: root.arrangement === "" ? [] : root.arrangement.split(" ")
                Loader {
                    id: entry
                    required property string modelData
                    readonly property bool paired: root.width >= 760
                        && (modelData === "mixesForYou" || modelData === "stations")
                        && root.home.placedRows.indexOf("mixesForYou") >= 0
                        && root.home.placedRows.indexOf("stations") >= 0
                    width: column.width
                    sourceComponent: paired ? pairedRow : singleRow
                    Component {
                        id: pairedRow
                        HomePairedRow { home: root.home; width: column.width }
                    }
                    Component {
                        id: singleRow
                        HomeRowView {
                            home: root.home
                            navigator: root.navigator
                            row: entry.modelData
                            width: column.width
                            onOpenNewestAlbums: root.openNewestAlbums()
                        }
                    }
                }
            }
            Waiting {
                objectName: "waiting"
                visible: root.loading
                tellsSlow: false
                width: parent.width
            }
        }
    }
}
