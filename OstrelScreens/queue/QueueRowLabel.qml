import QtQuick
import Ostrel.UI

// The label of a queue row (and of any track list that wants it): the 36-wide cover, the title (at most
// `titleLines` lines; accent ink and semibold when current, secondary ink for autoplay) over the
// artist, and the duration at the end. `track` is a row {title, artist, duration, artwork}.
Item {
    id: root
    property var track: ({})
    property bool isCurrent: false
    property bool isAutoplay: false
    property int titleLines: 2

    function has(value) {
        return value !== undefined && value !== null;
    }

    implicitHeight: Math.max(36, texts.implicitHeight)

    OstrelCover {
        id: cover
        // Anchored, so that right to left it stands at the right with the texts left of it.
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        artwork: root.has(root.track.artwork) ? root.track.artwork : null
        title: root.track.title || ""
    }
    Column {
        id: texts
        anchors.left: cover.right
        anchors.leftMargin: 16
        anchors.right: time.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "title"
            width: parent.width
            // Set, so that it mirrors: right to left the title stands against the cover.
            horizontalAlignment: Text.AlignLeft
            text: root.track.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: root.titleLines
            elide: Text.ElideRight
            font.family: OstrelFont.rowTitle.family
            font.pixelSize: OstrelFont.rowTitle.pixelSize
            font.weight: root.isCurrent ? Font.DemiBold : OstrelFont.rowTitle.weight
            color: root.isCurrent ? OstrelColor.accentInk : root.isAutoplay ? OstrelColor.inkSecondary : OstrelColor.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "artist"
            visible: root.has(root.track.artist)
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.has(root.track.artist) ? root.track.artist : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: OstrelFont.subheadline
            color: OstrelColor.inkSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Text {
        id: time
        objectName: "duration"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: root.has(root.track.duration)
        text: root.has(root.track.duration) ? OstrelTime.format(root.track.duration) : ""
        textFormat: Text.PlainText
        font: OstrelFont.subheadline
        color: OstrelColor.inkSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
