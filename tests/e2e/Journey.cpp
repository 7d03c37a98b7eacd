#include "tests/e2e/Journey.h"

namespace ostrel::test {

::testing::AssertionResult launchAndSignIn(AppOnDisplay &app, ScreenDriver &screen, SignInServer &server)
{
    if (::testing::AssertionResult launched = app.launch(); !launched)
        return launched;
    if (::testing::AssertionResult attached = screen.attach(app.processId()); !attached)
        return attached;
    if (::testing::AssertionResult signedIn =
            screen.signInByPassword(server.address().toStdString(), SignInServer::userName, SignInServer::password);
        !signedIn)
        return signedIn;
    return screen.find(Control::named("heading", "Music"));
}

void endJourney(AppOnDisplay &app)
{
    if (app.isRunning()) {
        EXPECT_TRUE(app.quit());
    }
    EXPECT_TRUE(forgetStoredAccount());
}

} // namespace ostrel::test
