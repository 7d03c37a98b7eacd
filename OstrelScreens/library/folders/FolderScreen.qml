import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The page of one folder over its FolderModel, loaded when shown. Sidebar and rail shells: a head of
// the folder's name with its songs line, Shuffle and Play (only when the folder has tracks), the folder
// body, and the status line of songs, time and downloaded size under the page. Tabs shell: the frame
// of panes with the folder band (Play, Shuffle) above the tracks.
//   model       the page's FolderModel
//   navigator   the tab's navigator (sub-folders open on it)
//   actions     the session's LibraryActions
Item {
    id: root
    // The page item whose chrome (the window's title and page actions) this page sets.
    property Item chromePage: root
    required property FolderModel model
    property LibraryNavigator navigator: null
    property LibraryActions actions: null

    readonly property int shell: OstrelEnvironment.shell
    readonly property bool hasTracks: model.hasContents && model.trackCount > 0

    objectName: "folderScreen"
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

    // The folder's own head names it.
    PageTitle {
        id: pageTitle
        title: root.model.title
        showsHead: false
    }

    component FolderBand: OstrelActionBand {
        // The page this part belongs to (an inline component sees only its own scope).
        property var page: null
        disc: ({id: "play", symbol: "play.fill", label: "Play"})
        leading: [{id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1}]
        trailing: []
        onDiscClicked: page.model.playFrom(-1)
        onActionTriggered: id => { if (id === "shuffle") page.model.playShuffled(); }
    }

    Loader {
        anchors.fill: parent
        // The page starts under the window's toolbar band (the top safe inset); what it holds sees
        // no top inset of its own.
        anchors.topMargin: root.OstrelEnvironment.safeInsets.top
        OstrelEnvironment.safeInsets: OstrelLayout.insets(0, root.OstrelEnvironment.safeInsets.leading,
                                                          root.OstrelEnvironment.safeInsets.bottom,
                                                          root.OstrelEnvironment.safeInsets.trailing)
        sourceComponent: root.shell === OstrelShell.tabs ? tabsPage : desktopPage
    }

    // Sidebar and rail.
    Component {
        id: desktopPage
        Item {
            Flickable {
                id: scroll
                width: parent.width
                height: parent.height - (footer.visible ? footer.height : 0)
                contentHeight: desktopColumn.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: desktopColumn
                    width: scroll.width
                    Column {
                        id: head
                        x: 24
                        width: parent.width - 48
                        topPadding: root.shell === OstrelShell.rail ? 2 : 20
                        spacing: 8
                        Column {
                            width: parent.width
                            spacing: 2
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: root.model.title
                                textFormat: Text.PlainText
                                font: OstrelFont.pageTitle
                                color: OstrelColor.ink
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                visible: root.hasTracks
                                text: OstrelStatusText.line(root.model.trackCount, root.model.knownSeconds)
                                textFormat: Text.PlainText
                                font: OstrelFont.small
                                color: OstrelColor.inkSecondary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Row {
                            visible: root.hasTracks
                            spacing: 6
                            OstrelQuietActionButton {
                                anchors.verticalCenter: parent.verticalCenter
                                item: ({id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1})
                                onTriggered: root.model.playShuffled()
                            }
                            OstrelPlayDisc {
                                symbol: "play.fill"
                                label: "Play"
                                size: 48
                                onClicked: root.model.playFrom(-1)
                            }
                        }
                    }
                    FolderContentView {
                        id: content
                        width: parent.width
                        height: implicitHeight
                        fillHeight: scroll.height - head.height
                        model: root.model
                        navigator: root.navigator
                        actions: root.actions
                    }
                }
            }
            DownloadStatusLine {
                id: footer
                anchors.bottom: parent.bottom
                width: parent.width
                visible: root.hasTracks
                actions: root.actions
                tracks: root.model.tracks
                songs: root.model.trackCount
                duration: root.model.knownSeconds
            }
            FolderIndex {
                anchors.fill: scroll
                model: root.model
                scroll: scroll
                rows: content.folderColumn
            }
        }
    }

    // Tabs.
    Component {
        id: tabsPage
        Item {
            readonly property bool splits: LibraryLayout.foldSplits(OstrelEnvironment.fold)
            Panes {
                id: panes
                anchors.fill: parent
                isSectioned: false
                head: parent.splits ? paneHead : null
                band: parent.splits && root.hasTracks ? sideBand : null
                content: FolderContentView {
                    id: tabsContent
                    model: root.model
                    band: panes.parent.splits ? null : stackedBand
                    navigator: root.navigator
                    actions: root.actions
                }
            }
            // Parts the panes and the content take in when they show them.
            Item {
                visible: false
                Text {
                    id: paneHead
                    padding: 24
                    text: root.model.title
                    textFormat: Text.PlainText
                    font: OstrelFont.paneTitle
                    color: OstrelColor.ink
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                FolderBand {
                    id: sideBand
                    page: root
                }
                FolderBand {
                    id: stackedBand
                    page: root
                }
            }
        }
    }
}
