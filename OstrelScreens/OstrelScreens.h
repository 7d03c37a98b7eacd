#pragma once
// OstrelScreens: the module's umbrella header. It grows with the module's public headers.
namespace ostrel {
// The module's name as it appears in diagnostics.
const char *ScreensModuleName();
}
