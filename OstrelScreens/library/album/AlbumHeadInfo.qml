import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The titles under or beside the album page's cover: the album's title, its artist (a link to the
// artist when the album names the artist's id, plain text otherwise), the meta line and the format
// badge. `alignment` is the cover head's: Text.AlignHCenter under the cover, Text.AlignLeft beside it.
Column {
    id: root
    required property AlbumPage page
    property LibraryNavigator navigator: null
    property int alignment: Text.AlignHCenter
    readonly property bool tabsShell: OstrelEnvironment.shell === OstrelShell.tabs
    readonly property string metaLine: tabsShell ? page.tabsMetaLine : page.metaLine

    spacing: 8

    Column {
        width: root.width
        spacing: 4
        Text {
            objectName: "albumTitle"
            width: parent.width
            text: root.page.title
            textFormat: Text.PlainText
            font: root.tabsShell ? OstrelFont.paneTitle : OstrelFont.pageTitle
            color: OstrelColor.ink
            wrapMode: Text.Wrap
            horizontalAlignment: root.alignment
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AbstractButton {
            objectName: "artistLink"
            visible: root.page.artist !== "" && root.page.hasArtistID
            width: parent.width
            implicitHeight: artistLinkText.implicitHeight
            contentItem: Text {
                id: artistLinkText
                text: OstrelControls.facingLink(root.page.artist + " \u203a", root.LayoutMirroring.enabled)
                textFormat: Text.PlainText
                font: OstrelFont.paneSubtitle
                color: OstrelColor.ink
                opacity: parent.down ? 0.7 : 1
                wrapMode: Text.Wrap
                horizontalAlignment: root.alignment
            }
            background: null
            onClicked: root.page.openArtist(root.navigator)
            Accessible.role: Accessible.Button
            Accessible.name: artistLinkText.text
            Accessible.onPressAction: clicked()
        }
        Text {
            objectName: "artistText"
            visible: root.page.artist !== "" && !root.page.hasArtistID
            width: parent.width
            text: root.page.artist
            textFormat: Text.PlainText
            font: OstrelFont.paneSubtitle
            color: OstrelColor.ink
            wrapMode: Text.Wrap
            horizontalAlignment: root.alignment
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "metaLine"
            visible: root.metaLine !== ""
            width: parent.width
            text: root.metaLine
            textFormat: Text.PlainText
            font: OstrelFont.paneMeta
            color: OstrelColor.inkSecondary
            wrapMode: Text.Wrap
            horizontalAlignment: root.alignment
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Item {
        visible: root.page.model.formatBadge !== ""
        width: root.width
        height: badge.implicitHeight
        OstrelFormatBadge {
            id: badge
            x: root.alignment === Text.AlignHCenter ? (parent.width - width) / 2 : 0
            text: root.page.model.formatBadge
        }
    }
}
