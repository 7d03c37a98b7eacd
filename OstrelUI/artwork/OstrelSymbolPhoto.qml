import QtQuick
import Ostrel.UI

// A placeholder picture: a symbol at 0.36 of the side over a filled circle. Sized by its caller.
Square {
    id: root
    property string symbol

    Accessible.ignored: true
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: OstrelColor.fill
        OstrelSymbol {
            anchors.fill: parent
            symbol: root.symbol
            size: parent.width * 0.36
        }
    }
}
