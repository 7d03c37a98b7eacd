#pragma once
// One value of every settings kind, with the awkward corners of each (extremes, empty forms,
// non-ASCII text, bytes that are not text, nesting). Shared by the settings tests and the writer
// program that stores them from another process.
#include "OstrelPlatform/settings/SettingsValue.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

inline std::vector<std::pair<std::string, SettingsValue>> settingsSamples()
{
    const char rawBytes[] = {'\0', '\x01', '\x7f', '\x80', '\xff', '='};
    SettingsDictionary perAccount;
    perAccount.emplace("a1", SettingsValue(SettingsArray{SettingsValue("recent"), SettingsValue(int64_t{3})}));
    perAccount.emplace("empty", SettingsValue(SettingsDictionary{}));
    return {
        {"boolTrue", SettingsValue(true)},
        {"boolFalse", SettingsValue(false)},
        {"intZero", SettingsValue(int64_t{0})},
        {"intOne", SettingsValue(int64_t{1})},
        {"intMax", SettingsValue(std::numeric_limits<int64_t>::max())},
        {"intMin", SettingsValue(std::numeric_limits<int64_t>::min())},
        {"doubleOne", SettingsValue(1.0)},
        {"doubleTenth", SettingsValue(0.1)},
        {"doubleNegative", SettingsValue(-6.25e-300)},
        {"doubleInfinity", SettingsValue(std::numeric_limits<double>::infinity())},
        {"doubleMinusInfinity", SettingsValue(-std::numeric_limits<double>::infinity())},
        {"stringEmpty", SettingsValue("")},
        {"stringText", SettingsValue("Kitchen \"2\" – Ünïcødé 🎵\n\ttab")},
        {"bytesEmpty", SettingsValue(QByteArray())},
        {"bytesRaw", SettingsValue(QByteArray(rawBytes, sizeof rawBytes))},
        {"arrayEmpty", SettingsValue(SettingsArray{})},
        {"arrayMixed", SettingsValue(SettingsArray{SettingsValue(true), SettingsValue(int64_t{2}), SettingsValue(2.0),
                                                   SettingsValue("two"), SettingsValue(QByteArray("2"))})},
        {"dictionaryNested", SettingsValue(std::move(perAccount))},
        {"", SettingsValue("the empty key")},
    };
}

// Stored apart because NaN equals nothing, itself included.
inline constexpr const char *nanSampleKey = "doubleNaN";

} // namespace ostrel::test
