import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The page of one album artist over its ArtistModel, loaded when first shown: the hero (photo, name,
// genre · albums), the band (Shuffle as the disc, Radio, and the slot of the download control) with the
// notice of the last start, the top tracks, and the albums grid with the span of years. Before any
// detail the hero and band show the seed, the content waits or shows the failure with "Try Again".
// A downloaded detail wins over the fetched one. The page actions are the heart and the more menu
// ("Play next", "Add to queue" of the whole artist).
//   model       the page's ArtistModel
//   navigator   the tab's navigator (albums open on it)
//   actions     the session's LibraryActions (top tracks' menus)
//   queueActions the session's QueueActions (the more menu's queue entries)
Item {
    id: root
    required property ArtistModel model
    property LibraryNavigator navigator: null
    property LibraryActions actions: null
    property QueueActions queueActions: null
    // The download control of the band's trailing side (the downloads area provides it); none: only
    // Radio leads.
    property Component downloadControl: null

    readonly property int loadState: model.loadState // 0 loading, 1 ready, 2 unreachable, 3 failed

    objectName: "artistScreen"
    OstrelPageChrome.title: model.name
    OstrelPageChrome.actions: pageActions
    OstrelPageChrome.actionStyle: OstrelPageChrome.group
    Component.onCompleted: model.reload()

    Component {
        id: pageActions
        Row {
            spacing: 4
            OstrelHeartButton {
                anchors.verticalCenter: parent.verticalCenter
                isOn: root.model.favourite
                onClicked: root.model.flipFavourite()
            }
            MoreMenu {
                anchors.verticalCenter: parent.verticalCenter
                inHead: false
                QueueButtons {
                    onAdd: placement => placement === 0 ? root.model.queueNext() : root.model.queueAtEnd()
                }
            }
        }
    }

    Panes {
        anchors.fill: parent
        isSectioned: true
        head: Component {
            OstrelHero {
                artwork: root.model.photo
                title: root.model.name
                detail: root.model.heroDetail
            }
        }
        band: Component {
            Column {
                OstrelActionBand {
                    objectName: "artistBand"
                    anchors.horizontalCenter: parent.horizontalCenter
                    disc: ({id: "shuffle", symbol: "shuffle", label: "Shuffle"})
                    leading: [{id: "radio", symbol: "dot.radiowaves.left.and.right", label: "Radio", isLit: false,
                               scale: 1}]
                    trailing: []
                    onDiscClicked: root.model.playShuffled()
                    onActionTriggered: id => { if (id === "radio") root.model.playRadio(); }
                }
                Loader {
                    anchors.horizontalCenter: parent.horizontalCenter
                    active: root.downloadControl !== null
                    sourceComponent: root.downloadControl
                }
                PlainLine {
                    width: parent.width
                    visible: root.model.notice !== ""
                    text: root.model.notice
                    isNotice: true
                }
            }
        }
        lead: root.model.hasDetail && root.model.topTrackValues.length > 0 ? topTracks : null
        content: {
            if (root.model.hasDetail)
                return root.model.albumCount > 0 ? albums : (root.model.topTrackValues.length === 0 ? nothing : null);
            return root.loadState === 0 ? waiting : failure;
        }
    }

    Component {
        id: topTracks
        Column {
            x: 24
            width: parent ? parent.width - 48 : 0
            spacing: 8
            OstrelSectionHeading {
                width: parent.width
                title: "Top tracks"
            }
            Repeater {
                model: root.model.topTrackValues
                delegate: TrackRow {
                    required property int index
                    required property var modelData
                    objectName: "topTrack" + index
                    width: parent.width
                    track: modelData
                    lead: "cover"
                    subtitle: modelData.albumTitle || ""
                    showsDuration: false
                    showsGoToAlbum: true
                    titleLineLimit: 2
                    pointerRow: false
                    actions: root.actions
                    navigator: root.navigator
                    onPlay: root.model.playFrom(index)
                }
            }
        }
    }
    Component {
        id: albums
        Column {
            width: parent ? parent.width : 0
            spacing: 16
            OstrelSectionHeading {
                x: 24
                width: parent.width - 48
                title: "Albums"
                detail: root.model.yearsText
            }
            ArtistAlbumsGrid {
                width: parent.width
                albums: root.model.albumRows
                navigator: root.navigator
            }
        }
    }
    Component {
        id: nothing
        PlainLine {
            text: "Nothing here yet."
        }
    }
    Component {
        id: waiting
        Waiting {}
    }
    Component {
        id: failure
        LoadFailure {
            state: root.loadState
            onRetry: root.model.reload()
        }
    }
}
