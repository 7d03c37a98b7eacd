import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The cell of the artists, albums and playlists grids and of the artists browser's album grid: the
// picture (8 above the text), the title in one caption-strong line and, when detail is not "", the
// detail in one secondary caption line, leading or centred. The whole cell takes the click.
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

    readonly property int textAlignment: alignment === Qt.AlignHCenter ? Text.AlignHCenter : Text.AlignLeft

    onPictureChanged: if (picture) {
        picture.parent = pictureSlot;
        picture.x = Qt.binding(() => root.alignment === Qt.AlignHCenter ? (pictureSlot.width - picture.width) / 2 : 0);
    }
    onClicked: activated()
    focusPolicy: Qt.StrongFocus
    implicitWidth: Math.max(pictureSlot.implicitWidth, titleText.implicitWidth)
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: detail !== "" ? title + ", " + detail : title
    Accessible.onPressAction: root.clicked()

    contentItem: Column {
        id: column
        width: root.width
        spacing: 2
        Item {
            id: pictureSlot
            width: parent.width
            implicitWidth: root.picture ? root.picture.implicitWidth : 0
            height: (root.picture ? root.picture.height : 0) + 8
        }
        Text {
            id: titleText
            objectName: "cellTitle"
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font: OstrelFont.captionStrong
            color: OstrelColor.ink
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: root.textAlignment
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "cellDetail"
            width: parent.width
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            font: OstrelFont.caption
            color: OstrelColor.inkSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: root.textAlignment
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    background: Item {
        OstrelFocusRing {
            shown: root.visualFocus
            cornerRadius: 8
        }
    }
}
