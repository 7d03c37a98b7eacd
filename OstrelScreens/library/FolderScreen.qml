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
//   session     the session
//   actions     the session's LibraryActions
Item {
    id: root
    required property FolderModel model
    property LibraryNavigator navigator: null
    property SessionModel session: null
    property LibraryActions actions: null

    readonly property int shell: OstrelEnvironment.shell
    readonly property bool hasTracks: model.hasContents && model.trackCount > 0
    readonly property bool isEmpty: model.hasContents && model.folderCount === 0 && model.trackCount === 0

    objectName: "folderScreen"
    OstrelPageChrome.title: model.title
    Component.onCompleted: model.reload()

    PageTitle {
        title: root.model.title
    }

    Component {
        id: folderBand
        OstrelActionBand {
            disc: ({id: "play", symbol: "play.fill", label: "Play"})
            leading: [{id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1}]
            trailing: []
            onDiscClicked: root.model.playFrom(-1)
            onActionTriggered: id => { if (id === "shuffle") root.model.playShuffled(); }
        }
    }

    // Sidebar and rail.
    Column {
        anchors.fill: parent
        visible: root.shell !== OstrelShell.tabs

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
                    x: 24
                    width: parent.width - 48
                    topPadding: root.shell === OstrelShell.rail ? 2 : 20
                    spacing: 8
                    Column {
                        width: parent.width
                        spacing: 2
                        Text {
                            width: parent.width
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
                    id: desktopContent
                    width: parent.width
                    height: root.isEmpty ? Math.max(200, scroll.height - y) : implicitHeight
                    model: root.model
                    navigator: root.navigator
                    session: root.session
                    actions: root.actions
                }
            }
        }
        OstrelStatusLine {
            id: footer
            width: parent.width
            visible: root.hasTracks
            text: OstrelStatusText.line(root.model.trackCount, root.model.knownSeconds, undefined, undefined,
                                        root.actions ? root.actions.downloadedBytes(root.model.trackValues) : undefined)
        }
    }
    FolderIndex {
        anchors.fill: parent
        visible: root.shell !== OstrelShell.tabs
        model: root.model
        scroll: scroll
        rows: desktopContent.folderColumn
    }

    // Tabs.
    Panes {
        anchors.fill: parent
        visible: root.shell === OstrelShell.tabs
        isSectioned: false
        head: LibraryLayout.foldSplits(OstrelEnvironment.fold) ? paneHead : null
        band: LibraryLayout.foldSplits(OstrelEnvironment.fold) && root.hasTracks ? folderBand : null
        content: Component {
            FolderContentView {
                model: root.model
                band: LibraryLayout.foldSplits(OstrelEnvironment.fold) ? null : folderBand
                navigator: root.navigator
                session: root.session
                actions: root.actions
            }
        }
    }
    Component {
        id: paneHead
        Text {
            padding: 24
            text: root.model.title
            textFormat: Text.PlainText
            font: OstrelFont.paneTitle
            color: OstrelColor.ink
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
