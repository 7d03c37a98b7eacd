#pragma once
// Golden JSON files of the core values (tests/fixtures/json/) read back and written again.
#include "OstrelCore/json/Json.h"

#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::test {

// The text of tests/fixtures/json/<name>.
inline std::string fixtureText(const char *name)
{
    return readFixture(QStringLiteral("json/") + QString::fromUtf8(name)).toStdString();
}

// Decodes the file, checks that writing gives back the same JSON and that reading that gives an
// equal value with an equal hash.
template <typename T>
T roundTrip(const char *name)
{
    const std::string text = fixtureText(name);
    const T value = decodeJson<T>(text);
    const std::string written = encodeJson(value);
    EXPECT_EQ(Json::parse(written), Json::parse(text)) << name;
    const T again = decodeJson<T>(written);
    EXPECT_EQ(again, value) << name;
    EXPECT_EQ(hashOf(again), hashOf(value)) << name;
    return value;
}

} // namespace ostrel::test
