#pragma once
// OstrelServer: the server interfaces and the values that cross them.
#include "OstrelServer/AccountService.h"
#include "OstrelServer/DownloadRequest.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelServer/PlaybackPlan.h"
#include "OstrelServer/QuickConnectSession.h"
#include "OstrelServer/ServerInfo.h"

namespace ostrel {
// The module's name as it appears in diagnostics.
const char *ServerModuleName();
}
