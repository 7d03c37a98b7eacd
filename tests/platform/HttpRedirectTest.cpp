// The redirect rule: which answers redirect, where to, and what the next request carries.
#include "OstrelPlatform/http/HttpRedirect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel;

namespace {

HttpRequest withCredentials(const char *method, const char *url)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(QString::fromLatin1(url));
    request.headers = {{"Authorization", "MediaBrowser Token=\"t\""},
                       {"X-Emby-Token", "t"},
                       {"cookie", "c=1"},
                       {"Content-Type", "application/json"},
                       {"Accept", "application/json"}};
    if (QByteArray(method) != "GET" && QByteArray(method) != "HEAD")
        request.body = QByteArray("{}");
    return request;
}

} // namespace

TEST(HttpRedirect, onlyRedirectStatusesWithALocationRedirect)
{
    const HttpRequest request = withCredentials("GET", "http://music.local:8096/Items");
    for (int status : {200, 204, 300, 304, 404, 500})
        EXPECT_FALSE(followRedirect(request, status, "/elsewhere").has_value()) << status;
    EXPECT_FALSE(followRedirect(request, 302, "").has_value());
    for (int status : {301, 302, 303, 307, 308}) {
        auto next = followRedirect(request, status, "/web/Items?x=1");
        ASSERT_TRUE(next.has_value()) << status;
        EXPECT_EQ(next->url, QUrl("http://music.local:8096/web/Items?x=1"));
    }
}

TEST(HttpRedirect, methodAndBodyFollowTheStatus)
{
    struct Case {
        const char *method;
        int status;
        const char *expectedMethod;
        bool keepsBody;
    };
    const std::vector<Case> cases{
        {"POST", 301, "GET", false},     {"POST", 302, "GET", false},  {"POST", 303, "GET", false},
        {"DELETE", 303, "GET", false},   {"POST", 307, "POST", true},  {"POST", 308, "POST", true},
        {"DELETE", 302, "DELETE", true}, {"HEAD", 303, "HEAD", false}, {"PUT", 308, "PUT", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        auto next = followRedirect(withCredentials(c.method, "https://music.example/a"), c.status, "/b");
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->method, QByteArray(c.expectedMethod));
        EXPECT_EQ(next->body.has_value(), c.keepsBody);
        const bool turnedIntoGet = QByteArray(c.method) != c.expectedMethod;
        EXPECT_EQ(findHttpHeader(next->headers, "Content-Type").has_value(), !turnedIntoGet);
    }
}

TEST(HttpRedirect, credentialsStayWithTheSameServerOnly)
{
    struct Case {
        const char *from;
        const char *location;
        bool keepsCredentials;
    };
    const std::vector<Case> cases{
        {"http://music.local:8096/a", "/b", true},
        {"http://music.local:8096/a", "http://MUSIC.local:8096/b", true},
        {"http://music.example/a", "https://music.example/b", true}, // default-port upgrade
        {"http://music.local:8096/a", "https://music.local:8920/b", false},
        {"http://music.local:8096/a", "http://music.local:9000/b", false},
        {"https://music.example/a", "https://cdn.example/b", false},
        {"https://music.example/a", "//evil.example/b", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.location);
        auto next = followRedirect(withCredentials("GET", c.from), 302, c.location);
        ASSERT_TRUE(next.has_value());
        const bool hasAny = findHttpHeader(next->headers, "Authorization") ||
                            findHttpHeader(next->headers, "X-Emby-Token") || findHttpHeader(next->headers, "Cookie");
        const bool hasAll = findHttpHeader(next->headers, "Authorization") &&
                            findHttpHeader(next->headers, "X-Emby-Token") && findHttpHeader(next->headers, "Cookie");
        EXPECT_EQ(c.keepsCredentials ? hasAll : hasAny, c.keepsCredentials);
        EXPECT_TRUE(findHttpHeader(next->headers, "Accept").has_value()) << "other fields are kept";
    }
}

TEST(HttpRedirect, lessSafeOrForeignTargetsAreRefused)
{
    const HttpRequest secure = withCredentials("GET", "https://music.example/a");
    for (const char *location : {"http://music.example/b", "ftp://music.example/b", "file:///etc/passwd", "http://"}) {
        SCOPED_TRACE(location);
        try {
            followRedirect(secure, 302, location);
            ADD_FAILURE() << "followed";
        } catch (const HttpTransportError &error) {
            EXPECT_EQ(error.kind(), HttpTransportError::Kind::redirect);
        }
    }
}

TEST(HttpRedirect, aRefusedLocationIsShownWithoutItsCredentials)
{
    const HttpRequest request = withCredentials("GET", "https://music.example/a");
    try {
        followRedirect(request, 302, "ftp://ann:hunter2@music.example/b?api_key=s3cret#frag");
        ADD_FAILURE() << "followed";
    } catch (const HttpTransportError &error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("music.example/b"), std::string::npos) << message;
        for (const char *secret : {"hunter2", "ann", "s3cret", "api_key", "frag"})
            EXPECT_EQ(message.find(secret), std::string::npos) << secret << " in " << message;
    }
}

// A password posted to the server the user named must never be posted to another one, and a sign-in
// answer must come from that server: a request with a body, or one kept to its server, refuses a
// redirect elsewhere and says which one it refused.
TEST(HttpRedirect, requestsWithABodyOrKeptToTheirServerRefuseAnotherServer)
{
    struct Case {
        const char *name;
        const char *method;
        bool sameServerOnly;
        int status;
        const char *location;
        bool followed;
    };
    const std::vector<Case> cases{
        {"sign-in body, 307 elsewhere", "POST", false, 307, "http://evil.example/Users/AuthenticateByName", false},
        {"sign-in body, 302 elsewhere", "POST", false, 302, "http://evil.example/ok", false},
        {"body, 308 to another port", "POST", false, 308, "http://music.local:9000/b", false},
        {"kept GET, 302 elsewhere", "GET", true, 302, "http://evil.example/QuickConnect/Connect", false},
        {"body, same server", "POST", false, 307, "/Users/AuthenticateByName", true},
        {"kept GET, same server", "GET", true, 302, "/QuickConnect/Connect", true},
        {"body, default-port upgrade", "POST", false, 307, "https://music.local/b", true},
        {"plain GET elsewhere", "GET", false, 302, "http://cdn.example/b", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = withCredentials(c.method, "http://music.local/a");
        request.sameServerRedirectsOnly = c.sameServerOnly;
        try {
            const auto next = followRedirect(request, c.status, c.location);
            EXPECT_TRUE(c.followed) << "followed to " << next->url.toString().toStdString();
        } catch (const HttpTransportError &error) {
            EXPECT_FALSE(c.followed) << error.what();
            EXPECT_EQ(error.kind(), HttpTransportError::Kind::redirect);
            const std::string message = error.what();
            EXPECT_NE(message.find(std::to_string(c.status) + " redirect"), std::string::npos) << message;
            EXPECT_NE(message.find(QUrl(c.location).host().toStdString()), std::string::npos) << message;
        }
    }
}
