import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The cell of the artists, albums and playlists grids and of the artists browser's album grid: the
// picture (8 above the text), the title in one caption-strong line and, when detail is not "", the
// detail in one secondary caption line, leading or centred (one painted GridCaption, 2 under the
// picture's room). The whole cell takes the click.
//
//     GridCell {
//         width: tileWidth
//         title: album.title
//         detail: album.artist ?? ""
//         alignment: Qt.AlignLeft          // or Qt.AlignHCenter
//         picture: OstrelCover { width: parent.width; height: width; … }
//         onActivated: navigator.openRoute("album", album)
//     }
AbstractButton {
    id: root
    property string title
    property string detail
    property int alignment: Qt.AlignLeft
    property Item picture: null
    signal activated()

    // The picture's room: the picture and 8 under it, then 2 to the text.
    readonly property real pictureRoom: (picture ? picture.height : 0) + 8 + 2

    onPictureChanged: if (picture) {
        picture.parent = root;
        picture.y = 0;
        picture.x = Qt.binding(() => root.alignment === Qt.AlignHCenter ? (root.width - picture.width) / 2 : 0);
    }
    onClicked: activated()
    focusPolicy: Qt.StrongFocus
    padding: 0
    topPadding: pictureRoom
    implicitWidth: Math.max(picture ? picture.implicitWidth : 0, caption.implicitWidth)
    implicitHeight: pictureRoom + caption.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: caption.text
    Accessible.onPressAction: root.clicked()
    // In a grid, Tab, Shift+Tab and the arrow keys step through the cells in the grid's order.
    Keys.onPressed: event => {
        const view = root.GridView.view;
        if (view && typeof view.stepFocus === "function")
            event.accepted = view.stepFocus(root, event);
    }

    contentItem: GridCaption {
        id: caption
        objectName: "cellCaption"
        title: root.title
        detail: root.detail
        centred: root.alignment === Qt.AlignHCenter
        mirrored: root.LayoutMirroring.enabled
        Accessible.role: Accessible.StaticText
        Accessible.name: caption.text
    }
    background: null
    // The focus ring, made only while the cell has the visual focus.
    Loader {
        anchors.fill: parent
        active: root.visualFocus
        sourceComponent: OstrelFocusRing {
            shown: true
            cornerRadius: 8
        }
    }
}
