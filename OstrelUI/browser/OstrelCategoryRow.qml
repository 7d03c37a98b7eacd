import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// A full-width clickable row: the title (headline when compact, semibold title 3 otherwise) over an
// optional detail, and a chevron at the end; at least 44 high with 4 (compact) or 12 above and below,
// the texts and chevron 12 in from the hover fill's sides. Emits clicked().
AbstractButton {
    id: control
    property string title
    property string detail
    property bool isCompact: false

    implicitHeight: Math.max(44, texts.implicitHeight + (isCompact ? 8 : 24))
    leftPadding: 12
    rightPadding: 12
    focusPolicy: Qt.StrongFocus
    Accessible.name: detail === "" ? title : title + ", " + detail

    background: Rectangle {
        radius: 8
        color: control.hovered ? OstrelColor.tableHover : "transparent"
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: 8
        }
    }
    contentItem: Item {
        opacity: control.down ? 0.7 : control.enabled ? 1 : 0.45
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - chevron.width - 8
            spacing: 2
            Text {
                width: parent.width
                text: control.title
                font: control.isCompact ? OstrelFont.categoryTitle : OstrelFont.categoryTitleLarge
                color: OstrelColor.ink
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                visible: control.detail !== ""
                text: control.detail
                font: OstrelFont.subheadline
                color: OstrelColor.inkSecondary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
            }
        }
        OstrelSymbol {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            symbol: LayoutMirroring.enabled ? "chevron.left" : "chevron.right"
            size: OstrelFont.rowDetailStrong.pixelSize + 2
            color: OstrelColor.inkSecondary
        }
    }
}
