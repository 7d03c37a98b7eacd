#pragma once
// Library values as QML holds them: JavaScript objects in the values' JSON forms (an Album as
// {"id": {"kind": "jellyfin", "rawValue": "…"}, "title": "…", …}). valueFromQml reads one back (none
// when it is missing or does not read; the reason is logged at debug level), qmlForm writes one.
// Main thread (QML values).
#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelUI/environment/QmlValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

#include <optional>
#include <string>

namespace ostrel::qmlForms {

inline Json jsonOf(const QVariant &value)
{
    const QByteArray text =
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(plainValue(value))}).toJson(QJsonDocument::Compact);
    const Json wrapped = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    return wrapped.is_array() && wrapped.size() == 1 ? wrapped[0] : Json();
}

template <typename T>
std::optional<T> valueFromQml(const QVariant &value)
{
    if (!plainValue(value).isValid())
        return std::nullopt;
    try {
        return fromJson<T>(jsonOf(value));
    } catch (const JsonError &error) {
        log::debug("library", "a value from the page does not read: " + error.describe());
        return std::nullopt;
    }
}

template <typename T>
QVariant qmlForm(const T &value)
{
    try {
        const std::string text = encodeJson(value);
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).toVariant();
    } catch (const JsonError &error) {
        log::debug("library", "a value has no JSON form: " + error.describe());
        return {};
    }
}

} // namespace ostrel::qmlForms
