import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The storage card of the side shown: the title in bold and the used amount, the quality (or the
// watch's summary) under it, and the storage bar when the side has a limit.
Column {
    id: root
    required property DownloadsModel model

    topPadding: 16
    spacing: 2
    Text {
        objectName: "storageLine"
        width: root.width
        text: "<b>" + root.model.cardTitle + "</b>"
              + (root.model.cardDetail !== "" ? " \u00B7 " + root.model.cardDetail : "")
        textFormat: Text.StyledText
        font: OstrelFont.downloadsBody
        color: OstrelColor.ink
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.model.cardTitle
                         + (root.model.cardDetail !== "" ? " \u00B7 " + root.model.cardDetail : "")
    }
    Text {
        width: root.width
        visible: text !== ""
        text: root.model.cardSecondDetail
        textFormat: Text.PlainText
        font: OstrelFont.note
        color: OstrelColor.inkSecondary
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        width: root.width
        height: 8 + 6
        visible: root.model.sideStorageFraction !== undefined && root.model.sideStorageFraction !== null
        OstrelStorageBar {
            y: 8
            width: parent.width
            fraction: parent.visible ? root.model.sideStorageFraction : 0
        }
    }
}
