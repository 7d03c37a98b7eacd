import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The sign-in flow: the brand mark over one page per step of `signIn` (address, Quick Connect,
// password), in the brand colours of the scheme. The page is at most 420 wide; a short window
// scrolls it, a tall one shows it centred. The screen keeps only the keyboard focus: texts, messages
// and the page come from the model, and every button and Return in a field calls the model (a second
// press while it is busy is absorbed there). Going away, it abandons the running attempt.
// Each step puts the keyboard into its first field when it shows (the address, the user name); the
// Quick Connect step puts it on its code, a read-only element that a screen reader reads as "Quick
// Connect code: 4 8 1 5 2 3" with the instruction as its description (on "Try Again" while there is
// no code), and Tab goes on to its buttons.
FocusScope {
    id: root
    required property SignInModel signIn
    // The brand mark's phase ("settle", "still", "hidden") and the spin it settles from.
    property string brandPhase: "settle"
    property var spin: Pavrin.steadySpin

    readonly property bool dark: OstrelEnvironment.scheme === OstrelScheme.dark
    readonly property color ink: SignInColours.ink(dark)
    readonly property color secondaryInk: SignInColours.secondary(dark)
    readonly property color errorInk: SignInColours.error(dark)
    readonly property color ground: SignInColours.ground(dark)
    readonly property string step: signIn.step
    // The brand mark's square in window coordinates (the launch splash flies onto it).
    readonly property rect brandFrame: brand.markFrame
    readonly property real pageWidth: Math.min(420, Math.max(0, width - 48))
    // About the height of the tallest page (Quick Connect's code card, copy row, explanation and ways
    // out); the stack is placed for it whichever page shows.
    readonly property real restingPageHeight: 360

    OstrelEnvironment.surface: SignInColours.surface(dark)

    function clearFocus() {
        keyboardHome.forceActiveFocus();
    }
    function submitAddress() {
        clearFocus();
        signIn.submitAddress();
    }
    function signInWithPassword() {
        clearFocus();
        signIn.signInWithPassword();
    }

    // Gives the keyboard to the step's first field, or to the Quick Connect step's code (its "Try
    // Again" while it has none).
    function focusStep() {
        if (step === "address")
            addressField.forceActiveFocus();
        else if (step === "password")
            usernameField.forceActiveFocus();
        else if (step === "quickConnect" && signIn.code !== undefined)
            codeCard.forceActiveFocus();
        else if (step === "quickConnect")
            tryAgainButton.forceActiveFocus();
        else
            clearFocus();
    }

    // The keyboard's place is told again once the window is active: at launch, and after signing out
    // while the session's screens go, a screen reader was not yet (or no longer) following the window
    // when the step first took the keyboard, and would say nothing of where the person is.
    // (Only while the keyboard is still where the step put it.)
    property bool arrivalTold: false
    property Item arrivalFocus: null
    function tellArrival() {
        const window = root.Window.window;
        if (arrivalTold || !window || !window.active)
            return;
        arrivalTold = true;
        if (window.activeFocusItem !== arrivalFocus)
            return;
        clearFocus();
        focusStep();
    }
    Connections {
        target: root.Window.window
        function onActiveChanged() { root.tellArrival(); }
    }

    Component.onCompleted: {
        focusStep();
        arrivalFocus = root.Window.window ? root.Window.window.activeFocusItem : null;
        arrivalTimer.start();
    }
    Timer {
        id: arrivalTimer
        interval: 300
        onTriggered: root.tellArrival()
    }
    Component.onDestruction: signIn.cancelAttempt()
    onStepChanged: focusStep()
    Connections {
        target: root.signIn
        // A code that comes (or goes) on the Quick Connect step takes the keyboard.
        function onCodeChanged() {
            if (root.step === "quickConnect")
                Qt.callLater(root.focusStep);
        }
    }

    // Holds the keyboard when no field should.
    Item {
        id: keyboardHome
        objectName: "keyboardHome"
        focus: true
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, stack.y + stack.implicitHeight + 28)
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        Column {
            id: stack
            objectName: "signInStack"
            x: 24
            // The brand stays where it is from step to step: the stack is centred as if every page
            // were as tall as the tallest, so a shorter page does not move the mark.
            y: Math.max(28, (scroller.height - brand.height - spacing - root.restingPageHeight) / 2)
            width: scroller.width - 48
            spacing: 28

            PavrinBrand {
                id: brand
                objectName: "brand"
                anchors.horizontalCenter: parent.horizontalCenter
                // One size on every step: the mark does not change as the steps change under it.
                size: Pavrin.brandSize
                phase: root.brandPhase
                spin: root.spin
            }

            Column {
                id: page
                objectName: "page"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.pageWidth
                spacing: 16

                // --- Address page ---
                Text {
                    objectName: "addressTitle"
                    visible: root.step === "address"
                    width: parent.width
                    text: "Find your Jellyfin server"
                    font: OstrelFont.title
                    color: root.ink
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                OstrelTextField {
                    id: addressField
                    objectName: "addressField"
                    visible: root.step === "address"
                    width: parent.width
                    text: root.signIn.address
                    placeholderText: "http://192.168.1.20:8096"
                    // Named by what it asks for; the placeholder is an example of the answer.
                    Accessible.name: "Server address"
                    Accessible.description: placeholderText
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
                    onTextEdited: root.signIn.address = text
                    onAccepted: root.submitAddress()
                }

                // --- Every page: the server chip and the message ---
                OstrelChip {
                    objectName: "serverChip"
                    visible: root.signIn.serverLabel !== undefined
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, parent.width)
                    text: "Jellyfin \u00b7 " + (root.signIn.serverLabel ?? "")
                }
                Text {
                    objectName: "message"
                    visible: root.signIn.message !== undefined
                    width: parent.width
                    text: root.signIn.message ?? ""
                    font.family: OstrelFont.subheadline.family
                    font.pixelSize: OstrelFont.subheadline.pixelSize
                    font.weight: Font.DemiBold
                    color: root.errorInk
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                OstrelPrimaryButton {
                    objectName: "continueButton"
                    visible: root.step === "address"
                    width: parent.width
                    text: "Continue"
                    onClicked: root.submitAddress()

                    // Drawn whole from its first frame (no fade in), so the press shows at once.
                    OstrelSpinner {
                        objectName: "probing"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        running: root.signIn.busy
                        visible: running
                        color: root.ground
                        Accessible.name: "Connecting"
                    }
                }

                // --- Quick Connect page ---
                OstrelCodeCard {
                    id: codeCard
                    objectName: "codeCard"
                    visible: root.step === "quickConnect" && root.signIn.code !== undefined
                    width: parent.width
                    code: root.signIn.code ?? ""
                    // Read-only and reached by Tab: the code spelled out, the instruction with it.
                    activeFocusOnTab: true
                    Accessible.focusable: true
                    Accessible.name: OstrelSpoken.quickConnectCode(code)
                    Accessible.description: explanation.text

                    OstrelFocusRing {
                        shown: codeCard.activeFocus
                        cornerRadius: codeCard.radius
                    }
                }
                OstrelCopyRow {
                    objectName: "copyRow"
                    visible: root.step === "quickConnect" && root.signIn.code !== undefined
                    width: parent.width
                    // Said only once the clipboard took the code.
                    line: root.signIn.codeCopied ? "\u2713 Copied to the clipboard" : ""
                    buttonTitle: root.signIn.copyLabel
                    isCopied: root.signIn.isCopiedShown
                    onCopyClicked: root.signIn.copyCode()
                }
                Text {
                    id: explanation
                    objectName: "explanation"
                    visible: root.step === "quickConnect" && root.signIn.code !== undefined
                    width: parent.width
                    text: "In Jellyfin on another device, open your profile, then Quick Connect, and enter this code."
                    font: OstrelFont.subheadline
                    color: root.secondaryInk
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                OstrelPrimaryButton {
                    id: tryAgainButton
                    objectName: "tryAgainButton"
                    visible: root.step === "quickConnect" && root.signIn.code === undefined
                    width: parent.width
                    text: "Try Again"
                    onClicked: root.signIn.retryQuickConnect()
                }

                // --- Password page ---
                OstrelTextField {
                    id: usernameField
                    objectName: "usernameField"
                    visible: root.step === "password"
                    width: parent.width
                    text: root.signIn.username
                    placeholderText: "Username"
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    onTextEdited: root.signIn.username = text
                    onAccepted: passwordField.forceActiveFocus()
                }
                OstrelPasswordField {
                    id: passwordField
                    objectName: "passwordField"
                    visible: root.step === "password"
                    width: parent.width
                    text: root.signIn.password
                    placeholderText: "Password"
                    onTextEdited: root.signIn.password = text
                    onAccepted: root.signInWithPassword()
                }
                Text {
                    objectName: "passwordMessage"
                    visible: root.step === "password" && root.signIn.passwordMessage !== undefined
                    width: parent.width
                    text: root.signIn.passwordMessage ?? ""
                    font.family: OstrelFont.subheadline.family
                    font.pixelSize: OstrelFont.subheadline.pixelSize
                    font.weight: Font.DemiBold
                    color: root.errorInk
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                OstrelPrimaryButton {
                    objectName: "signInButton"
                    visible: root.step === "password"
                    width: parent.width
                    text: "Sign In"
                    onClicked: root.signInWithPassword()
                }

                // --- The ways out of Quick Connect and the password page ---
                Column {
                    visible: root.step !== "address"
                    width: parent.width
                    spacing: 0

                    OstrelQuietButton {
                        objectName: "usePasswordButton"
                        visible: root.step === "quickConnect"
                        width: parent.width
                        text: OstrelControls.facingLink("Use password instead \u203a", root.LayoutMirroring.enabled)
                        onClicked: root.signIn.usePassword()
                    }
                    OstrelQuietButton {
                        objectName: "useQuickConnectButton"
                        visible: root.step === "password" && !root.signIn.quickConnectOff
                        width: parent.width
                        text: OstrelControls.facingLink("Use Quick Connect \u203a", root.LayoutMirroring.enabled)
                        onClicked: root.signIn.retryQuickConnect()
                    }
                    OstrelQuietButton {
                        objectName: "changeServerButton"
                        width: parent.width
                        text: "Change server"
                        onClicked: root.signIn.reset()
                    }
                }
            }
        }
    }
}
