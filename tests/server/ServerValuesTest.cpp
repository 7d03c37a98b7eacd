// The values that cross the server interfaces: equality and the redacted descriptions.
#include "OstrelServer/DownloadRequest.h"
#include "OstrelServer/QuickConnectSession.h"
#include "OstrelServer/ServerInfo.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ostrel;

// Checks equality of ServerInfo and that a Quick Connect secret or a download's credentials don't
// reach printed text.
TEST(ServerValues, serverInfoComparesAbsentNamesAsEqual)
{
    const ServerVersion version{10, 9, 11};
    EXPECT_EQ((ServerInfo{std::nullopt, version}), (ServerInfo{std::nullopt, version}));
    // An absent name and an empty one are different values.
    EXPECT_NE((ServerInfo{std::nullopt, version}), (ServerInfo{"", version}));
    EXPECT_NE((ServerInfo{"Home", version}), (ServerInfo{"Home", ServerVersion{10, 9, 0}}));
}

TEST(ServerValues, secretsNeverPrint)
{
    const QuickConnectSession session{"123456", "the-secret"};
    std::ostringstream printed;
    printed << session;
    EXPECT_EQ(printed.str(), "QuickConnectSession(code: 123456, secret: <redacted>)");
    // reflection() must redact by itself, since it is a second way for the fields to get out.
    EXPECT_EQ(session.reflection(),
              (std::vector<std::pair<std::string, std::string>>{{"code", "123456"}, {"secret", "<redacted>"}}));

    DownloadRequest download;
    download.request.url = QUrl("https://host/Audio/x/universal?userId=u");
    download.request.headers.emplace_back("Authorization", "MediaBrowser Token=\"secret\"");
    std::ostringstream printedDownload;
    printedDownload << download;
    // URL and headers both carry account data, so nothing of the request is printed.
    EXPECT_EQ(printedDownload.str(), "DownloadRequest(<redacted>)");
}
