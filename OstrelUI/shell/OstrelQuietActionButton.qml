import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Ostrel.UI

// One page action, from its description `item`:
//     {id, symbol, label, isLit, scale, progress (a fraction, "indeterminate" or absent),
//      confirmation ({title, message, destructiveLabel}, absent for none), toggle (absent for none)}
// Lit, the glyph takes its lit form and the pale green ink. A progress shows the ring instead of the
// glyph. Presentations: band (title-3 glyph scaled by item.scale in a 44 square), head (`inHead`:
// 18-px glyph in a 36 square; wins over `inToolbar`) and toolbar (`inToolbar`: the surrounding font,
// no frame). A click emits triggered(), or, when the item asks for confirmation, opens the question,
// whose destructive button emits confirmed(); "Cancel" only closes it. The question closes when the
// item's confirmation goes away.
AbstractButton {
    id: control
    property var item: ({})
    property bool inToolbar: false
    property bool inHead: false
    signal triggered()
    signal confirmed()

    readonly property bool hasConfirmation: !!item.confirmation
    readonly property bool hasProgress: item.progress !== undefined && item.progress !== null
    readonly property string presentation: inHead ? "head" : inToolbar ? "toolbar" : "band"
    readonly property bool isAsking: question.visible

    implicitWidth: presentation === "head" ? 36 : presentation === "band" ? 44 : glyph.implicitWidth
    implicitHeight: presentation === "head" ? 36 : presentation === "band" ? 44 : glyph.implicitHeight
    focusPolicy: Qt.StrongFocus
    // An item with `toggle` (the name a screen reader reads it by, "Favourite") is a check box, checked
    // while lit; a click toggles the mark before the state it shows follows.
    readonly property bool isToggle: item.toggle !== undefined
    checkable: isToggle
    checked: isToggle && !!item.isLit
    onToggled: checked = Qt.binding(() => control.isToggle && !!control.item.isLit)
    Accessible.name: isToggle ? item.toggle : item.label || ""

    onClicked: {
        if (hasConfirmation)
            question.open();
        else
            triggered();
    }
    onHasConfirmationChanged: if (!hasConfirmation)
        question.close()

    background: Rectangle {
        radius: width / 2
        color: control.hovered ? OstrelColor.tableHover : "transparent"
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.width / 2
        }
    }
    contentItem: Item {
        opacity: control.down ? 0.7 : control.enabled ? 1 : 0.45
        OstrelProgressRing {
            anchors.centerIn: parent
            visible: control.hasProgress
            progress: control.hasProgress ? control.item.progress : "indeterminate"
        }
        OstrelSymbol {
            id: glyph
            anchors.centerIn: parent
            visible: !control.hasProgress
            symbol: OstrelControls.litSymbol(control.item.symbol || "", !!control.item.isLit)
            size: control.presentation === "head" ? OstrelFont.rowIcon.pixelSize
                  : control.presentation === "band" ? OstrelFont.cardTitle.pixelSize + 4 : 16
            scale: control.presentation === "band" && control.item.scale !== undefined ? control.item.scale : 1
            color: control.item.isLit ? OstrelColor.accentInk : OstrelColor.ink
        }
    }

    Dialog {
        id: question
        objectName: "question"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        CoversWindow { active: question.visible }
        title: control.hasConfirmation ? control.item.confirmation.title : ""
        Text {
            width: Math.min(implicitWidth, 320)
            text: control.hasConfirmation ? control.item.confirmation.message : ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        footer: DialogButtonBox {
            Button {
                objectName: "destructive"
                text: control.hasConfirmation ? control.item.confirmation.destructiveLabel : ""
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    question.close();
                    control.confirmed();
                }
            }
            Button {
                objectName: "cancel"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: question.close()
            }
        }
    }
}
