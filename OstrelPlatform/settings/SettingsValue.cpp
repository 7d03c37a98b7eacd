#include "OstrelPlatform/settings/SettingsValue.h"

namespace ostrel {

bool operator==(const SettingsValue &a, const SettingsValue &b)
{
    // std::variant compares the index first, then the held values with their own ==: doubles by
    // value (NaN unequal, zero equal to negative zero), arrays and dictionaries element by element.
    return a.m_storage == b.m_storage;
}

std::string_view settingsKindName(SettingsValue::Kind kind)
{
    switch (kind) {
    case SettingsValue::Kind::boolean:
        return "bool";
    case SettingsValue::Kind::integer:
        return "int";
    case SettingsValue::Kind::real:
        return "double";
    case SettingsValue::Kind::string:
        return "string";
    case SettingsValue::Kind::bytes:
        return "bytes";
    case SettingsValue::Kind::array:
        return "array";
    case SettingsValue::Kind::dictionary:
        return "dictionary";
    }
    return "unknown";
}

} // namespace ostrel
