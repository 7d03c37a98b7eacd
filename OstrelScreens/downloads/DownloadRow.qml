import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// One download of the Downloads page: its picture, title and status line, and at the end the filled
// download glyph once every track is here, else a progress ring. A click opens the collection (a single
// track plays); the context menu's "Remove" stops keeping it at once. `row` is one of DownloadsModel's
// rows.
AbstractButton {
    id: root
    property var row: ({})
    signal removeChosen()

    implicitHeight: content.implicitHeight + 8
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: row.title || ""
    // The status line in words ("3 songs, 12 MB"), without the dots that join its parts on screen.
    Accessible.description: OstrelSpoken.words(row.detail || "")
    Accessible.onPressAction: root.clicked()

    background: Rectangle {
        radius: 8
        color: root.hovered ? OstrelColor.tableHover : "transparent"
        OstrelFocusRing {
            shown: root.visualFocus
            cornerRadius: 8
        }
    }
    contentItem: OstrelDownloadRow {
        id: content
        y: 4
        title: root.row.title || ""
        detail: root.row.detail || ""
        showsRule: false
        picture: root.row.isArtist ? photo : cover

        Item {
            width: 22
            height: 22
            OstrelSymbol {
                anchors.centerIn: parent
                visible: !!root.row.isDownloaded
                symbol: "arrow.down.circle.fill"
                size: 22
                color: OstrelColor.accentInk
            }
            // Stopped at the storage limit or on a full disk: the full-drive glyph in the notice colour,
            // not a ring.
            OstrelSymbol {
                objectName: "limitGlyph"
                anchors.centerIn: parent
                visible: !root.row.isDownloaded
                         && (root.row.activity === "stoppedAtLimit" || root.row.activity === "diskFull")
                symbol: "externaldrive.badge.exclamationmark"
                size: 20
                color: OstrelColor.highlight
            }
            // Downloading, the ring in full; waiting or paused, the same ring dimmed.
            OstrelProgressRing {
                objectName: "progressRing"
                anchors.centerIn: parent
                visible: !root.row.isDownloaded && root.row.activity !== "stoppedAtLimit"
                         && root.row.activity !== "diskFull"
                opacity: root.row.activity === "downloading" || root.row.activity === undefined ? 1 : 0.45
                progress: root.row.fraction !== undefined ? root.row.fraction : 0
            }
        }
    }
    OstrelCover {
        id: cover
        visible: !root.row.isArtist
        artwork: root.row.artwork || null
        title: root.row.title || ""
    }
    OstrelArtistPhoto {
        id: photo
        visible: !!root.row.isArtist
        artwork: root.row.artwork || null
        name: root.row.title || ""
    }
    OstrelRemoveMenu {
        onRemoveChosen: root.removeChosen()
    }
}
