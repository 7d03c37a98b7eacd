import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The "…" menu button of the detail pages: its items are the menu's entries (MenuItems given as
// children). In a page head (inHead) the glyph is in the row-icon font in a 36 × 36 square that takes
// the clicks; elsewhere the glyph alone at the surrounding font. Read as "More".
//
//     MoreMenu {
//         inHead: true
//         MenuItem { text: "Go to artist"; onTriggered: … }
//     }
AbstractButton {
    id: root
    property bool inHead: false
    default property alias items: menu.contentData
    readonly property alias menu: menu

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
        id: menu
        objectName: "moreMenuItems"
    }
}
