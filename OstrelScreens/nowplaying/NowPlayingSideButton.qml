import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The queue or lyrics button of the mode row. Pushing (`isPane` false, the narrow page) it shows its
// side page and is never lit; as a pane switch (the wide page) it is lit while its page is the open
// pane, and a press closes the pane when lit, else opens it. A toggle to a screen reader, checked while
// its page is shown.
OstrelModeButton {
    id: root
    required property NowPlayingModel model
    required property string side
    property bool isPane: false

    symbol: side === "queue" ? "list.bullet" : "quote.bubble"
    label: side === "queue" ? "Queue" : "Lyrics"
    readonly property bool isShown: model.path.length > 0 && model.side === side
    isLit: isPane && isShown
    isToggle: true
    isOn: isShown
    onClicked: {
        if (isPane && isLit)
            model.path = [];
        else
            model.show(side);
    }
    Accessible.onPressAction: clicked()
}
