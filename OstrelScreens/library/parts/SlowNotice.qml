import QtQuick
import Ostrel.UI

// What a page says when its load has waited long for the server: "Your Jellyfin server is slow to
// answer." once `waiting` has held for `slowAfter` ms while its parent is shown, until the wait ends
// (the load goes on meanwhile; its answer or its failure takes the place of the wait). Takes no space
// while it says nothing. In secondary ink, centred unless `alignment` says otherwise.
//
//     SlowNotice { waiting: model.state === "loading"; width: parent.width }
Item {
    id: root
    property bool waiting: false
    property int slowAfter: 12000
    property int alignment: Text.AlignHCenter
    // Whether it says so now (set by its timer, cleared when the wait ends).
    property bool slow: false

    visible: slow
    implicitWidth: label.implicitWidth
    implicitHeight: slow ? label.implicitHeight : 0
    height: implicitHeight

    onWaitingChanged: if (!waiting) slow = false

    Timer {
        objectName: "slowTimer"
        interval: root.slowAfter
        running: root.waiting && !root.slow && root.parent !== null && root.parent.visible
        onTriggered: root.slow = true
    }

    Text {
        id: label
        objectName: "slowText"
        width: root.width
        text: "Your Jellyfin server is slow to answer."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: root.alignment
        font: OstrelFont.body
        color: OstrelColor.inkSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
