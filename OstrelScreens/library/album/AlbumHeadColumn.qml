import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The head column of the album page beside its track table (sidebar and rail shells): the cover with
// its titles, the action band (Shuffle, the Play/Pause/Resume disc, Radio), the head buttons
// (Favourite, the download button, the more menu) and the radio notice.
Column {
    id: root
    required property AlbumPage page
    property LibraryNavigator navigator: null
    property DownloadAction downloadAction: null
    // "Add to playlist…" of the more menu: raises the page's request.
    signal addToPlaylist()
    readonly property bool isRail: OstrelEnvironment.shell === OstrelShell.rail

    topPadding: isRail ? 2 : 20
    spacing: 0

    CoverHead {
        objectName: "coverHead"
        width: root.width
        artwork: root.page.artwork
        title: root.page.title
        info: Component {
            AlbumHeadInfo {
                page: root.page
                navigator: root.navigator
            }
        }
    }
    OstrelActionBand {
        objectName: "actionBand"
        anchors.horizontalCenter: parent.horizontalCenter
        disc: ({symbol: root.page.discSymbol, label: root.page.discLabel, description: root.page.title})
        leading: [{id: "shuffle", symbol: "shuffle", label: "Shuffle", isLit: false, scale: 1.0}]
        trailing: [{id: "radio", symbol: "dot.radiowaves.left.and.right", label: "Radio", isLit: false, scale: 1.0}]
        onDiscClicked: root.page.playPressed()
        onActionTriggered: id => {
            if (id === "shuffle")
                root.page.model.playShuffled();
            else if (id === "radio")
                root.page.model.playRadio();
        }
    }
    Row {
        objectName: "headButtons"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        OstrelQuietActionButton {
            objectName: "favouriteButton"
            inHead: true
            item: ({id: "favourite", symbol: "heart", label: root.page.model.favourite ? "Unfavourite" : "Favourite",
                    isLit: root.page.model.favourite, scale: 1.1, toggle: "Favourite"})
            onTriggered: root.page.model.flipFavourite()
        }
        // The download button of the album: keep offline, its progress, stop keeping offline.
        DownloadActionButton {
            inHead: true
            downloadAction: root.downloadAction
            // The page tells the download's start, end and failure once (its two layouts each hold a
            // head column).
            announces: false
            visible: downloadAction !== null
        }
        MoreMenu {
            objectName: "moreMenu"
            inHead: true
            // "More", described by the album it acts on, as the play buttons beside it are.
            Accessible.role: Accessible.Button
            Accessible.name: "More"
            Accessible.description: root.page.title
            // The album's one menu, over what the page holds (its tracks).
            menu: AlbumMenuItems {
                canAddToPlaylist: root.page.canAddToPlaylist
                handle: key => {
                    if (key === "playNext")
                        root.page.model.queueNext();
                    else if (key === "addToQueue")
                        root.page.model.queueAtEnd();
                    else if (key === "addToPlaylist")
                        root.addToPlaylist();
                    return true;
                }
            }
        }
    }
    PlainLine {
        visible: root.page.model.notice !== ""
        width: root.width
        text: root.page.model.notice
        isNotice: true
    }
}
