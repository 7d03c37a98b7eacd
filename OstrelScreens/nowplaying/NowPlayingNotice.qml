import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The player's notice under the track details, shown for 4 s (NoticeTimer); without one it shows
// nothing and takes no space.
Item {
    id: root
    property string notice
    readonly property string shown: timer.shown

    width: parent ? parent.width : implicitWidth
    implicitHeight: visible ? label.implicitHeight + 8 : 0
    visible: timer.shown !== ""

    NoticeTimer {
        id: timer
        notice: root.notice
    }
    Text {
        id: label
        objectName: "noticeText"
        y: 8
        width: parent.width
        text: timer.shown
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: OstrelFont.subheadline.family
        font.pixelSize: OstrelFont.subheadline.pixelSize
        font.weight: Font.DemiBold
        color: OstrelColor.highlight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
