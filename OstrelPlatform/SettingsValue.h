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

    SettingsValue(bool value) : storage_(value) {}
    SettingsValue(int64_t value) : storage_(value) {}
    // Plain int literals are whole numbers, not bools or doubles.
    SettingsValue(int value) : storage_(int64_t{value}) {}
    SettingsValue(double value) : storage_(value) {}
    SettingsValue(std::string value) : storage_(std::move(value)) {}
    SettingsValue(std::string_view value) : storage_(std::string(value)) {}
    // Text literals are text (without this a literal would pick the bool constructor).
    SettingsValue(const char *value) : storage_(std::string(value)) {}
    SettingsValue(QByteArray value) : storage_(std::move(value)) {}
    SettingsValue(SettingsArray value) : storage_(std::move(value)) {}
    SettingsValue(SettingsDictionary value) : storage_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    bool isBool() const { return std::holds_alternative<bool>(storage_); }
    bool isInt() const { return std::holds_alternative<int64_t>(storage_); }
    bool isDouble() const { return std::holds_alternative<double>(storage_); }
    bool isString() const { return std::holds_alternative<std::string>(storage_); }
    bool isBytes() const { return std::holds_alternative<QByteArray>(storage_); }
    bool isArray() const { return std::holds_alternative<SettingsArray>(storage_); }
    bool isDictionary() const { return std::holds_alternative<SettingsDictionary>(storage_); }

    // The held value, or nullptr when another kind is held.
    const bool *asBool() const { return std::get_if<bool>(&storage_); }
    const int64_t *asInt() const { return std::get_if<int64_t>(&storage_); }
    const double *asDouble() const { return std::get_if<double>(&storage_); }
    const std::string *asString() const { return std::get_if<std::string>(&storage_); }
    const QByteArray *asBytes() const { return std::get_if<QByteArray>(&storage_); }
    const SettingsArray *asArray() const { return std::get_if<SettingsArray>(&storage_); }
    const SettingsDictionary *asDictionary() const { return std::get_if<SettingsDictionary>(&storage_); }

    const Storage &storage() const { return storage_; }

    friend bool operator==(const SettingsValue &a, const SettingsValue &b);

private:
    Storage storage_;
};

// "bool", "int", "double", "string", "bytes", "array", "dictionary": the kind's name in the settings file.
std::string_view settingsKindName(SettingsValue::Kind kind);

} // namespace ostrel
