import QtQuick
import Ostrel.UI

// The sidebar's search field: a magnifier, the text (prompt "Search") and, while empty, the hint
// "Ctrl+F", in a 28-high rounded field. The owner keeps the text: edits arrive as textEdited(text) and
// come back through `text`. Every change of `text` to a non-empty value (typed or set by the owner)
// emits typed(). Escape empties the text and leaves the field.
//
// Focus: the field takes the keyboard only when asked: a click anywhere in its rounded area, Tab, or a
// request (`focusRequest` true, as from the owner's Ctrl+F command). A request is answered with
// focusRequestHandled() as soon as the field holds the keyboard (on the next event-loop turn when it
// already does); the field takes it one event-loop turn after the request. Nothing gives it the keyboard on its own when
// the window becomes active. Down moves on into the results (`down()`); Escape empties the text and
// gives the keyboard back (`escaped()`: the owner returns it where the person was).
FocusScope {
    id: root
    property string text
    property bool focusRequest: false
    readonly property alias editing: field.activeFocus
    readonly property alias field: field

    signal textEdited(string text)
    signal typed()
    signal focusRequestHandled()
    signal down()
    signal escaped()

    implicitWidth: 200
    implicitHeight: 28
    onTextChanged: {
        if (text !== "")
            typed();
    }
    onFocusRequestChanged: answerRequest()
    Component.onCompleted: answerRequest()

    function answerRequest() {
        if (!focusRequest)
            return;
        if (field.activeFocus) {
            Qt.callLater(() => root.focusRequestHandled());
            return;
        }
        Qt.callLater(() => {
            if (root.focusRequest)
                field.forceActiveFocus(Qt.OtherFocusReason);
        });
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: OstrelColor.fill
        // The field's edge parts it from the sidebar at 3:1.
        border.width: 1
        border.color: OstrelEnvironment.surface.edge
        OstrelFocusRing { shown: field.activeFocus && field.focusReason === Qt.TabFocusReason; cornerRadius: 8 }
    }
    // A click anywhere in the field (icon, hint and margins too) puts the keyboard into it.
    TapHandler {
        onTapped: {
            if (!field.activeFocus)
                field.forceActiveFocus(Qt.MouseFocusReason);
        }
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        OstrelSymbol {
            height: parent.height
            symbol: "magnifyingglass"
            size: OstrelFont.sidebarSearchIcon.pixelSize
            font.weight: OstrelFont.sidebarSearchIcon.weight
            color: OstrelColor.inkSecondary
        }
        // The shared field without its own box: the rounded area above is the field's box.
        OstrelTextField {
            id: field
            objectName: "searchText"
            width: parent.width - 20 - (hint.visible ? hint.width + 8 : 0)
            height: parent.height
            padding: 0
            leftPadding: 0
            rightPadding: 0
            background: null
            text: root.text
            placeholderText: "Search"
            placeholderTextColor: OstrelColor.inkSecondary
            font: OstrelFont.small
            color: OstrelColor.ink
            selectByMouse: true
            inputMethodHints: Qt.ImhNoPredictiveText
            Accessible.name: "Search"
            onTextEdited: root.textEdited(text)
            onActiveFocusChanged: {
                if (activeFocus && root.focusRequest)
                    root.focusRequestHandled();
            }
            Keys.onEscapePressed: {
                root.textEdited("");
                field.focus = false;
                root.focus = false;
                root.escaped();
            }
            Keys.onDownPressed: root.down()
        }
        Text {
            id: hint
            objectName: "hint"
            visible: root.text === ""
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: "Ctrl+F"
            font: OstrelFont.caption
            color: OstrelColor.inkSecondary
            textFormat: Text.PlainText
        }
    }
}
