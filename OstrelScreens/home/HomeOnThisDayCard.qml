import QtQuick
import Ostrel.UI
import Ostrel.Screens

// An On this day card: the album's cover, title and artist under the highlight "On this day, " and
// its release year, with the album's queue context menu. Emits clicked().
OstrelWideCard {
    id: root
    property string reference
    property var queueActions: null

    HomeQueueMenu {
        queueActions: root.queueActions
        reference: root.reference
    }
}
