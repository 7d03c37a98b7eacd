import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.UI
import Ostrel.Screens

// The add-to-playlist sheet (AddToPlaylistPresenter shows it): "Add to playlist" with "Cancel", a
// notice after a failed add or create, the "New playlist" row (asks a name, then creates the playlist
// already holding the tracks), and the user's playlists in the server's order (a click adds the
// tracks). Rows are disabled while an add or a create runs; a success closes the sheet. Always dark,
// over the wash of `washPalette`.
//
//     AddToPlaylistSheet { request: {id, tracks, title}; actions: session.libraryActions
//                          onCloseRequested: … }
//
// sheetModel: made from actions for the request unless given.
Popup {
    id: root
    property var request: null
    property LibraryActions actions: null
    property var washPalette: OstrelEnvironment.washPalette
    signal closeRequested()

    property AddToPlaylistModel sheetModel: null
    readonly property alias nameDialog: nameDialog

    objectName: "addToPlaylistSheet"
    modal: true
    // What it covers leaves the keyboard's and a screen reader's reach while it shows.
    CoversWindow { active: root.visible }
    focus: true
    visible: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(420, (parent ? parent.Window.width : 420) - 48)
    height: Math.min(560, (parent ? parent.Window.height : 560) - 48)
    padding: 0
    OstrelEnvironment.scheme: OstrelScheme.dark

    onClosed: root.closeRequested()
    Component.onCompleted: {
        if (!sheetModel && actions && request) {
            sheetModel = actions.makeAddToPlaylist(request.tracks, request.title, root);
            sheetModel.reload();
        }
        if (sheetModel)
            sheetModel.finished.connect(() => root.close());
    }

    background: OstrelSheetPanel {
        washPalette: root.washPalette
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: "Add to playlist"

        Item {
            id: bar
            width: parent.width
            height: 52
            Text {
                objectName: "sheetTitle"
                anchors.centerIn: parent
                text: "Add to playlist"
                textFormat: Text.PlainText
                font: OstrelFont.headline
                color: OstrelColor.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            OstrelQuietButton {
                objectName: "cancel"
                isProminent: true
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                onClicked: root.close()
            }
        }

        Flickable {
            id: list
            objectName: "rows"
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: rows
                width: list.width
                readonly property bool working: root.sheetModel ? root.sheetModel.isWorking : false
                readonly property string state: root.sheetModel ? root.sheetModel.state : "loading"

                PlainLine {
                    objectName: "notice"
                    width: parent.width
                    visible: root.sheetModel !== null && root.sheetModel.notice !== ""
                    text: root.sheetModel ? root.sheetModel.notice : ""
                    isNotice: true
                }
                AbstractButton {
                    id: newRow
                    objectName: "newPlaylist"
                    width: parent.width
                    height: 60
                    leftPadding: 24
                    rightPadding: 24
                    enabled: !rows.working
                    onClicked: nameDialog.ask()
                    Accessible.role: Accessible.Button
                    Accessible.name: "New playlist"
                    Accessible.onPressAction: if (newRow.enabled) newRow.clicked()
                    contentItem: Row {
                        spacing: 16
                        opacity: newRow.enabled ? 1 : 0.45
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44
                            height: 44
                            radius: 8
                            color: OstrelColor.fill
                            OstrelSymbol {
                                anchors.centerIn: parent
                                symbol: "plus"
                                size: OstrelFont.headline.pixelSize
                                color: OstrelColor.ink
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "New playlist"
                            textFormat: Text.PlainText
                            font: OstrelFont.rowTitle
                            color: OstrelColor.ink
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    background: Rectangle {
                        color: newRow.hovered ? OstrelColor.fill : "transparent"
                        opacity: 0.5
                        Rectangle {
                            anchors.bottom: parent.bottom
                            x: 24
                            width: parent.width - 48
                            height: 1
                            color: OstrelColor.rule
                        }
                    }
                }
                Waiting {
                    width: parent.width
                    visible: rows.state === "loading"
                }
                LoadFailure {
                    width: parent.width
                    loadState: rows.state
                    onRetry: root.sheetModel.reload()
                }
                Repeater {
                    model: rows.state === "ready" && root.sheetModel ? root.sheetModel.rows : null
                    delegate: AbstractButton {
                        id: row
                        required property var model
                        readonly property string playlistID: model.id
                        readonly property string name: model.name
                        readonly property var trackCount: model.trackCount
                        readonly property var artworkItem: model.artworkItem
                        readonly property var artworkTag: model.artworkTag
                        objectName: "playlist:" + playlistID
                        width: rows.width
                        height: 60
                        leftPadding: 24
                        rightPadding: 24
                        enabled: !rows.working
                        onClicked: root.sheetModel.addTo(row.playlistID)
                        Accessible.role: Accessible.Button
                        Accessible.name: row.name
                        Accessible.onPressAction: if (row.enabled) row.clicked()
                        contentItem: Row {
                            spacing: 16
                            opacity: row.enabled ? 1 : 0.45
                            OstrelCover {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 44
                                height: 44
                                artwork: row.artworkItem ? {item: row.artworkItem, tag: row.artworkTag ?? ""} : null
                                title: row.name
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: row.availableWidth - 60
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: row.name
                                    textFormat: Text.PlainText
                                    font: OstrelFont.rowTitle
                                    color: OstrelColor.ink
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                                Text {
                                    objectName: "trackCount"
                                    visible: row.trackCount !== undefined && row.trackCount !== null
                                    text: visible ? LibraryLayout.countText(row.trackCount, "track") : ""
                                    textFormat: Text.PlainText
                                    font: OstrelFont.subheadline
                                    color: OstrelColor.inkSecondary
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }
                        background: Rectangle {
                            color: row.hovered ? OstrelColor.fill : "transparent"
                            opacity: 0.5
                            Rectangle {
                                anchors.bottom: parent.bottom
                                x: 24
                                width: parent.width - 48
                                height: 1
                                color: OstrelColor.rule
                            }
                        }
                    }
                }
            }
        }

        NewPlaylistDialog {
            id: nameDialog
            objectName: "nameDialog"
            parent: T.Overlay.overlay
            onCreate: name => root.sheetModel.createNamed(name)
        }
    }
}
