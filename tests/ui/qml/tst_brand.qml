import QtQuick
import QtTest
import Ostrel.UI

// The launch splash on real frames, and the brand view's phases.
TestCase {
    id: testCase
    name: "Brand"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: splashComponent
        LaunchSplashView {
            property int finishes: 0
            property var lastSpin
            anchors.fill: parent
            onFinished: spin => { finishes += 1; lastSpin = spin; }
        }
    }
    Component {
        id: brandComponent
        PavrinBrand {}
    }

    function test_splashHandsOverOnceWhenReady() {
        const splash = createTemporaryObject(splashComponent, testCase, {destination: "home", isReady: true, paletteReady: true});
        verify(splash.driver.markRect.width === 184);
        tryCompare(splash, "finishes", 1, 10000);
        compare(splash.opacity, 0);
        verify(splash.driver.clock >= 1.2 && splash.driver.clock < 1.3, "rebah ends 0.42 s after 0.8 s: " + splash.driver.clock);
        verify(isFinite(splash.lastSpin.turn));
        wait(100);
        compare(splash.finishes, 1);
    }

    function test_aResizeAfterTheStartEndsTheSplash() {
        const splash = createTemporaryObject(splashComponent, testCase, {destination: "signIn"});
        tryVerify(() => splash.driver.clock > 0, 5000);
        splash.anchors.fill = undefined;
        splash.width = 500;
        compare(splash.finishes, 1);
        verify(!splash.driver.handingOver, "it ended without a hand-over");
    }

    function test_hiddenBrandKeepsItsPlaceAndReportsItsFrame() {
        const brand = createTemporaryObject(brandComponent, testCase, {x: 100, y: 50, size: 124, phase: "hidden"});
        waitForRendering(brand);
        compare(brand.markFrame.x, 100);
        compare(brand.markFrame.width, 124);
        verify(brand.height > 124 + 12, "the wordmark sits under the mark");
    }
}
