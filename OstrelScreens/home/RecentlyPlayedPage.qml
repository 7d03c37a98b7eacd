import QtQuick
import Ostrel.UI
import Ostrel.Screens

// "Recently played": every entry of the home row (up to 60), one column, two with the window's fold;
// a tap opens an album, playlist or artist on the navigator, or plays a radio, station or mix.
HomeListPage {
    id: root
    required property HomeModel home
    property LibraryNavigator navigator: null

    objectName: "recentlyPlayedPage"
    title: "Recently played"
    columns: home.cardColumns(!!OstrelEnvironment.fold)
    model: home.recentlyPlayed
    delegate: HomeHistoryCard {
        width: root.tileWidth
        fillsWidth: true
        artwork: model.artwork
        title: model.title
        subtitle: model.when
        tileTitle: model.tileTitle
        reference: model.reference
        queueActions: root.home.queueActions
        navigator: root.navigator
        onClicked: root.home.openHistoryEntry(index, root.navigator)
    }
}
