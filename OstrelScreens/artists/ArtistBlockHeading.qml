import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The heading of an album block in the artists browser's track table, sitting on the bottom of the
// block's band: the album title (a link to the album's page), the "Compilation" tag when the artist
// only takes part in the album, and the longest of `metas` that fits the width.
Item {
    id: root
    property string title
    property bool isCompilation: false
    // The detail lines, longest first.
    property var metas: []
    property real gutter: 0
    signal open()

    // The first meta that fits beside the title and the tag, else the shortest.
    readonly property real roomForMeta: width - (gutter + 8) - 8 - titleButton.implicitWidth - 8
                                        - (isCompilation ? tag.width + 8 : 0)
    readonly property string meta: {
        for (let i = 0; i < metas.length; ++i) {
            if (measure.advanceWidth(metas[i]) <= roomForMeta)
                return metas[i];
        }
        return metas.length > 0 ? metas[metas.length - 1] : "";
    }

    // Measures without a text item of its own: setting a measuring item's text inside the binding
    // would make the binding depend on what it sets.
    FontMetrics {
        id: measure
        font: OstrelFont.browserCaption
    }
    Row {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors { leftMargin: root.gutter + 8; rightMargin: 8; bottomMargin: 4 }
        spacing: 8
        AbstractButton {
            id: titleButton
            objectName: "blockTitle"
            implicitWidth: titleText.implicitWidth
            implicitHeight: titleText.implicitHeight
            // The tag keeps its place beside a title cut short.
            width: Math.min(implicitWidth, parent.width - (root.isCompilation ? tag.width + parent.spacing : 0))
            contentItem: Text {
                id: titleText
                text: root.title
                textFormat: Text.PlainText
                font: OstrelFont.browserTitle
                color: OstrelColor.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                opacity: titleButton.down ? 0.7 : 1
            }
            background: null
            onClicked: root.open()
            Accessible.role: Accessible.Button
            Accessible.name: root.title
            Accessible.onPressAction: clicked()
            // The album's title heads its block of tracks: a heading that acts (ControlStateAccessible).
            readonly property bool isHeading: true
        }
        // The tag and the meta line sit on the title's baseline: the tag's own baseline is its text's.
        Rectangle {
            id: tag
            visible: root.isCompilation
            anchors.baseline: titleButton.baseline
            baselineOffset: tagText.y + tagText.baselineOffset
            width: tagText.implicitWidth + 12
            height: tagText.implicitHeight + 4
            radius: height / 2
            color: "transparent"
            border.color: OstrelColor.outline
            border.width: 1
            Text {
                id: tagText
                anchors.centerIn: parent
                text: "Compilation"
                textFormat: Text.PlainText
                font: OstrelFont.browserTag
                color: OstrelColor.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text {
            anchors.baseline: titleButton.baseline
            // Cut short at its end when even the shortest meta does not fit beside the title.
            width: Math.max(0, Math.min(implicitWidth, parent.width - titleButton.width - parent.spacing
                                        - (root.isCompilation ? tag.width + parent.spacing : 0)))
            text: root.meta
            textFormat: Text.PlainText
            font: OstrelFont.browserCaption
            color: OstrelColor.inkSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
