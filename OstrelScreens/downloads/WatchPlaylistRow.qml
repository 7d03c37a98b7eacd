import QtQuick
import Ostrel.UI

// One playlist on the watch side of the Downloads page: its cover, name and watch line, and a switch
// that keeps it on the watch. `row` is one of DownloadsModel's playlist rows.
OstrelDownloadRow {
    id: root
    property var row: ({})
    signal toggled(bool on)

    title: row.title || ""
    detail: row.detail || ""
    showsRule: false
    picture: cover

    OstrelSwitch {
        text: root.row.title || ""
        checked: !!root.row.isOn
        onToggled: root.toggled(checked)
    }
    OstrelCover {
        id: cover
        artwork: root.row.artwork || null
        title: root.row.title || ""
    }
}
