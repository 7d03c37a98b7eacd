import QtQuick
import Ostrel.UI

// One line of Now Playing's track details: plain text, or (`isLink`) a button over its whole
// rectangle that emits activated(). Server text, shown as plain text, centred, wrapping up to
// `maximumLineCount` lines. Each line is in the Tab chain, so that keys reach what plays (Return,
// Enter and Space press a link).
Text {
    id: root
    property bool isLink: false
    signal activated()

    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    elide: Text.ElideRight
    color: OstrelColor.ink
    Accessible.role: isLink ? Accessible.Button : Accessible.StaticText
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: if (root.isLink) root.activated()
    activeFocusOnTab: true

    MouseArea {
        anchors.fill: parent
        enabled: root.isLink
        cursorShape: root.isLink ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.activated()
    }
    OstrelFocusRing {
        shown: root.activeFocus
        cornerRadius: 4
    }
}
