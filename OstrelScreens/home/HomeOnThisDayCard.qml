import QtQuick
import Ostrel.UI
import Ostrel.Screens

// An On this day card: the album's cover, title and artist under the highlight "On this day, " and
// its release year, with the album's queue context menu. Emits clicked().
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
