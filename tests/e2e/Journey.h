#pragma once
// Steps every signed-in journey takes: the application launched, the driver attached and the person
// signed in by password, and at the end the application quit and the stored account forgotten.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <gtest/gtest.h>

namespace ostrel::test {

// Launches the application, attaches the driver to it and signs in to the server by password, until
// the home page's "Music" heading shows. Stops at the first step that fails and says which.
::testing::AssertionResult launchAndSignIn(AppOnDisplay &app, ScreenDriver &screen, SignInServer &server);

// Quits the application when it still runs (it must end cleanly) and forgets the stored account.
void endJourney(AppOnDisplay &app);

} // namespace ostrel::test
