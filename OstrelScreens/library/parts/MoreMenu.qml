import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The "…" menu button of the detail pages: it pops up `menu`, a page's collection menu
// (AlbumMenuItems, ArtistMenuItems, PlaylistMenuItems) or, by default, a menu of the MenuItems given as
// children. In a page head (inHead) the glyph is in the row-icon font in a 36 × 36 square that takes
// the clicks; elsewhere the glyph alone at the surrounding font. Read as "More".
//
//     MoreMenu {
//         inHead: true
//         MenuItem { text: "Go to artist"; onTriggered: … }
//     }
//     MoreMenu { menu: AlbumMenuItems { … } }
AbstractButton {
    id: root
    property bool inHead: false
    default property alias items: ownMenu.contentData
    property Menu menu: ownMenu

    function openMenu() {
        menu.popup(root, 0, root.height);
    }

    objectName: "moreMenu"
    implicitWidth: inHead ? 36 : glyph.implicitWidth
    implicitHeight: inHead ? 36 : glyph.implicitHeight
    focusPolicy: Qt.StrongFocus
    onClicked: openMenu()
    Accessible.role: Accessible.Button
    Accessible.name: "More"
    Accessible.onPressAction: root.openMenu()

    contentItem: Item {
        OstrelSymbol {
            id: glyph
            anchors.centerIn: parent
            symbol: "ellipsis"
            size: root.inHead ? OstrelFont.rowIcon.pixelSize : OstrelFont.body.pixelSize
            color: OstrelColor.ink
        }
    }
    background: Item {
        OstrelFocusRing {
            shown: root.visualFocus
            cornerRadius: 8
        }
    }

    OstrelMenu {
        id: ownMenu
        objectName: "moreMenuItems"
    }
}
