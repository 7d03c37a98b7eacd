import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The window root. While the account store holds no account it shows the sign-in flow on the brand
// palette's ground; once one is signed in, the session's tabs over the muted wash (the wash alone while
// the session is still being built). It keeps the one sign-in model of the window: signing out
// restarts that model at the address step with the last server address and empty credentials (saying
// why when the server ended the sign-in).
//
// The launch splash plays only when `splashPlays` says so (the application never asks for it on the
// desktop); then the sign-in mark waits hidden and takes over the splash's spin when it is still
// turning. Otherwise the sign-in mark settles from the steady spin, until the first sign-in.
//
// The keyboard goes to what shows: the sign-in flow while signed out, the session once signed in; in
// both Return, Enter and Space activate the focused control (KeyActivation).
FocusScope {
    id: root
    // The AccountStore: signedIn, lastServerAddress.
    required property QtObject store
    // The SessionModel of the signed-in account, or null.
    property SessionModel session: null
    required property SignInModel signIn
    property bool splashPlays: false
    // Whether the account store has been read: until then the window shows its ground only (neither
    // the sign-in flow to someone signed in nor anything else).
    property bool accountKnown: true
    // Whether the session's screens may be built: the window holds them back until its first frame is
    // shown, so it appears at once and the session's screens follow.
    property bool sessionShows: true

    readonly property bool signedOut: !store.signedIn
    readonly property bool dark: OstrelEnvironment.scheme === OstrelScheme.dark
    property bool splashPlaying: splashPlays
    // The spin the sign-in mark settles from; undefined: it does not settle.
    property var settleFrom: splashPlays ? undefined : Pavrin.steadySpin
    property bool firstScreenMounted: false
    property var signInTarget: undefined
    // The signed-in session's shown page's title ("" while signed out), for the window's title bar.
    readonly property string pageTitle: !signedOut && sessionLoader.item ? sessionLoader.item.pageTitle : ""

    onSignedOutChanged: {
        if (signedOut)
            signIn.restart(store.lastServerAddress, store.signInRevoked);
        else
            settleFrom = undefined;
    }

    // Signed in: the muted wash and, once the session exists, its root.
    OstrelWash {
        objectName: "wash"
        anchors.fill: parent
        visible: !root.signedOut
        // The session's wash: the playing cover's palette, else the featured one's.
        palette: root.session ? root.session.wash.palette : null
        muted: true
    }
    // The session's screens are made by URL, so the window's own QML does not include them: the first
    // frame shows the ground (signed out, the sign-in flow; signed in, the wash) and they are built once
    // `sessionShows` allows. Made once per session: the screens of another session are made anew.
    Loader {
        id: sessionLoader
        objectName: "sessionLoader"
        anchors.fill: parent
        focus: item !== null
        // The session whose screens are wanted now, and the one whose screens were asked for last (null
        // once that session is gone).
        readonly property SessionModel wanted: root.signedOut || !root.sessionShows ? null : root.session
        property SessionModel made: null
        property bool complete: false

        function follow() {
            if (!complete || (wanted !== null && made === wanted && status !== Loader.Null))
                return;
            made = wanted;
            source = ""; // the last session's screens go first
            if (wanted)
                setSource(Qt.resolvedUrl("../session/SessionTabs.qml"), {session: wanted, focus: true});
        }
        onWantedChanged: follow()
        Component.onCompleted: {
            complete = true;
            follow();
        }
        onLoaded: root.firstScreenMounted = true
    }

    // Signed out: the sign-in flow on the brand ground.
    Rectangle {
        objectName: "ground"
        anchors.fill: parent
        visible: root.signedOut
        color: SignInColours.ground(root.dark)
    }
    Loader {
        id: signInLoader
        objectName: "signInLoader"
        anchors.fill: parent
        active: root.signedOut && root.accountKnown
        focus: active
        sourceComponent: SignInScreen {
            signIn: root.signIn
            focus: true
            brandPhase: root.splashPlaying ? "hidden" : root.settleFrom !== undefined ? "settle" : "still"
            spin: root.settleFrom ?? Pavrin.steadySpin
        }
    }

    KeyActivation {}

    // What the window tells a screen reader as states change (OstrelAnnouncer), signed in or out.
    OstrelAnnouncerView {}

    Loader {
        objectName: "splashLoader"
        anchors.fill: parent
        active: root.splashPlaying
        sourceComponent: LaunchSplashView {
            destination: root.signedOut ? "signIn" : "home"
            isReady: root.signedOut || root.firstScreenMounted
            paletteReady: false
            target: root.signedOut && signInLoader.item ? signInLoader.item.brandFrame : undefined
            onFinished: spin => {
                root.settleFrom = root.signedOut && spin && spin.rate > 0 ? spin : undefined;
                root.splashPlaying = false;
            }
        }
    }
}
