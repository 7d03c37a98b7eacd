import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The notice of a failed library edit, laid over the top of the page: the shared notice pill, padded
// 24 left and right and 8 on top, fading in and out, letting clicks through to the page. Each distinct
// notice shows for 4 s, then the edits clear it (EditNoticeTimer), counted only while the page shows.
Item {
    id: root
    required property LibraryEdits edits

    anchors.fill: parent

    EditNoticeTimer {
        edits: root.visible ? root.edits : null
    }

    OstrelNoticePill {
        id: pill
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        maximumWidth: root.width - 48
        text: root.edits ? root.edits.notice : ""
        visible: opacity > 0
        opacity: text.length > 0 ? 1 : 0
        enabled: false // not taking hits: clicks reach the page below
        Behavior on opacity {
            NumberAnimation {
                duration: 250
            }
        }
        Accessible.ignored: text.length === 0
    }
}
