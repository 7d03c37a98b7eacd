import QtQuick
import Ostrel.UI

// A place holder the size of a mode button in the mode row: the hover circle and nothing else; it
// takes no action.
OstrelHoverCircle {
    Item { anchors.centerIn: parent; width: 22; height: 22 }
}
