import QtQuick
import Ostrel.Screens

// The keyboard shortcuts of the window's menus, enabled exactly as their items are: Ctrl+, and Ctrl+1
// to Ctrl+5 choose a tab, Ctrl+6 opens or closes Now Playing, Ctrl+F searches; Space plays or pauses,
// Ctrl+Left and Ctrl+Right go to the previous and next track (those three stay off while a text field
// is being edited, so the field gets its space and its start and end of line); Ctrl+Alt+S shuffles,
// Ctrl+Alt+R goes to the next repeat mode, Ctrl+L marks the track favourite.
Item {
    id: root
    required property OstrelMenuState menu
    // The tabs of Ctrl+1, Ctrl+2…, in order.
    property var tabs: []

    signal selectTab(string tab)
    signal toggleNowPlaying()
    signal showSearch()

    Shortcut {
        sequence: "Ctrl+,"
        enabled: root.menu.enablesSessionItems
        onActivated: root.selectTab("settings")
    }
    Repeater {
        model: root.tabs
        delegate: Item {
            required property string modelData
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: root.menu.enablesSessionItems
                onActivated: root.selectTab(modelData)
            }
        }
    }
    Shortcut {
        sequence: "Ctrl+6"
        enabled: root.menu.enablesNowPlaying
        onActivated: root.toggleNowPlaying()
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.menu.enablesSessionItems
        onActivated: root.showSearch()
    }
    Shortcut {
        objectName: "playPauseShortcut"
        sequence: "Space"
        enabled: root.menu.enablesPlayPause
        onActivated: root.menu.playPause()
    }
    Shortcut {
        sequence: "Ctrl+Left"
        enabled: root.menu.enablesPrevious
        onActivated: root.menu.previous()
    }
    Shortcut {
        sequence: "Ctrl+Right"
        enabled: root.menu.enablesNext
        onActivated: root.menu.next()
    }
    Shortcut {
        sequence: "Ctrl+Alt+S"
        enabled: root.menu.enablesTrackItems
        onActivated: root.menu.toggleShuffle()
    }
    Shortcut {
        sequence: "Ctrl+Alt+R"
        enabled: root.menu.enablesTrackItems
        onActivated: root.menu.cycleRepeat()
    }
    Shortcut {
        sequence: "Ctrl+L"
        enabled: root.menu.enablesTrackItems
        onActivated: root.menu.toggleFavourite()
    }
}
