// Path components made from outside text.
#include "OstrelPlatform/system/SafePath.h"

#include <gtest/gtest.h>

using namespace ostrel;

TEST(SafePath, componentTable)
{
    struct Case {
        std::string_view component;
        bool safe;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"track.mp4", true},
        {"0F1E2D3C-AAAA-BBBB-CCCC-000000000000.flac", true},
        {".mp4", true},
        {"...", true},
        {"a b", true},
        {"Café.m4a", true},
        {"back\\slash", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc", false},
        {"../x", false},
        {"a\0b"sv, false},
        {"line\nbreak", false},
        {"esc\x1b[0m", false},
        {"del\x7f", false},
        {"\xff\xfe", false},     // not UTF-8
        {"\xc0\xaf", false},     // an overlong '/'
        {"\xed\xa0\x80", false}, // a surrogate
        {"\xe2\x82", false},     // cut short
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSafePathComponent(c.component), c.safe) << '"' << c.component << '"';

    EXPECT_TRUE(isSafePathComponent(std::string(255, 'a')));
    EXPECT_FALSE(isSafePathComponent(std::string(256, 'a')));
}

TEST(SafePath, joinAddsASafeComponentOnly)
{
    EXPECT_EQ(joinSafePathComponent(QStringLiteral("/cache/StreamCache"), "a.mp3"),
              QStringLiteral("/cache/StreamCache/a.mp3"));
    EXPECT_EQ(joinSafePathComponent(QStringLiteral("/cache/"), "é.flac"), QStringLiteral("/cache/é.flac"));
    EXPECT_EQ(joinSafePathComponent(QStringLiteral("/cache"), ".."), std::nullopt);
    EXPECT_EQ(joinSafePathComponent(QStringLiteral("/cache"), "../../etc/passwd"), std::nullopt);
}
