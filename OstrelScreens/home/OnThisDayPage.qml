import QtQuick
import Ostrel.UI
import Ostrel.Screens

// "On this day": every album of the home row, latest release year first, one column, two with the
// window's fold; a tap opens the album.
HomeListPage {
    id: root
    required property HomeModel home
    property LibraryNavigator navigator: null

    objectName: "onThisDayPage"
    title: "On this day"
    columns: home.cardColumns(!!OstrelEnvironment.fold)
    model: home.onThisDay
    delegate: HomeOnThisDayCard {
        width: root.tileWidth
        fillsWidth: true
        artwork: model.artwork
        title: model.title
        subtitle: model.artist
        highlight: model.highlight
        reference: model.reference
        queueActions: root.home.queueActions
        navigator: root.navigator
        onClicked: root.home.openOnThisDay(index, root.navigator)
    }
}
