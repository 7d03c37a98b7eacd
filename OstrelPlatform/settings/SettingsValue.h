#pragma once
// One value of the settings store: exactly one of bool, 64-bit integer, double, text, bytes, an array
// of values or a dictionary of values (text keys). The kinds are kept apart: an integer is never a
// double, a bool is never an integer.
//
// Equality follows the held kind and value: values of different kinds are never equal; doubles compare
// by value (0.0 equals -0.0, NaN equals nothing); arrays element by element; dictionaries key by key.
#include <QByteArray>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

class SettingsValue;
using SettingsArray = std::vector<SettingsValue>;
using SettingsDictionary = std::map<std::string, SettingsValue>;

class SettingsValue {
public:
    enum class Kind { boolean, integer, real, string, bytes, array, dictionary };

    using Storage = std::variant<bool, int64_t, double, std::string, QByteArray, SettingsArray, SettingsDictionary>;

    SettingsValue(bool value) : m_storage(value) {}
    SettingsValue(int64_t value) : m_storage(value) {}
    // Plain int literals are whole numbers, not bools or doubles.
    SettingsValue(int value) : m_storage(int64_t{value}) {}
    SettingsValue(double value) : m_storage(value) {}
    SettingsValue(std::string value) : m_storage(std::move(value)) {}
    SettingsValue(std::string_view value) : m_storage(std::string(value)) {}
    // Text literals are text (without this a literal would pick the bool constructor).
    SettingsValue(const char *value) : m_storage(std::string(value)) {}
    SettingsValue(QByteArray value) : m_storage(std::move(value)) {}
    SettingsValue(SettingsArray value) : m_storage(std::move(value)) {}
    SettingsValue(SettingsDictionary value) : m_storage(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }

    bool isBool() const { return std::holds_alternative<bool>(m_storage); }
    bool isInt() const { return std::holds_alternative<int64_t>(m_storage); }
    bool isDouble() const { return std::holds_alternative<double>(m_storage); }
    bool isString() const { return std::holds_alternative<std::string>(m_storage); }
    bool isBytes() const { return std::holds_alternative<QByteArray>(m_storage); }
    bool isArray() const { return std::holds_alternative<SettingsArray>(m_storage); }
    bool isDictionary() const { return std::holds_alternative<SettingsDictionary>(m_storage); }

    // The held value, or nullptr when another kind is held.
    const bool *asBool() const { return std::get_if<bool>(&m_storage); }
    const int64_t *asInt() const { return std::get_if<int64_t>(&m_storage); }
    const double *asDouble() const { return std::get_if<double>(&m_storage); }
    const std::string *asString() const { return std::get_if<std::string>(&m_storage); }
    const QByteArray *asBytes() const { return std::get_if<QByteArray>(&m_storage); }
    const SettingsArray *asArray() const { return std::get_if<SettingsArray>(&m_storage); }
    const SettingsDictionary *asDictionary() const { return std::get_if<SettingsDictionary>(&m_storage); }

    const Storage &storage() const { return m_storage; }

    friend bool operator==(const SettingsValue &a, const SettingsValue &b);

private:
    Storage m_storage;
};

// "bool", "int", "double", "string", "bytes", "array", "dictionary": the kind's name in the settings file.
std::string_view settingsKindName(SettingsValue::Kind kind);

} // namespace ostrel
