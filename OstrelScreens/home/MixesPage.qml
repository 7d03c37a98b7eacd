import QtQuick
import Ostrel.UI
import Ostrel.Screens

// "Genre and decade mixes": every genre and decade mix of the home row, as tiles filling their
// columns (as many 150 × scale columns as fit, 140 × scale under the window's virtual fold, at least
// two); a tap starts the mix (its notice shows on the home page).
HomeListPage {
    id: root
    required property HomeModel home
    readonly property var fold: OstrelEnvironment.fold

    objectName: "mixesPage"
    title: "Genre and decade mixes"
    columns: home.mixesColumns(width, OstrelEnvironment.metrics.scale, !!fold && fold.isVirtual)
    model: home.genreAndDecadeMixes
    delegate: OstrelGenreTile {
        width: root.tileWidth
        fillsWidth: true
        title: model.tileTitle
        onClicked: root.home.startGenreMix(index)
    }
}
