import QtQuick
import Ostrel.UI
import Ostrel.Screens

// A Recently played card: the entry's artwork (or its tile title), its title and when it was played,
// with the queue context menu of the album, playlist or artist it stands for (none for a radio,
// station or mix). Emits clicked().
OstrelWideCard {
    id: root
    property string reference
    property var queueActions: null
    // Where a playlist's editing entries open its page.
    property LibraryNavigator navigator: null

    Keys.onPressed: event => event.accepted = queueMenu.takeKey(event)
    HomeQueueMenu {
        id: queueMenu
        queueActions: root.queueActions
        navigator: root.navigator
        reference: root.reference
    }
}
