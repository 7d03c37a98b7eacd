/*
 * Carries track-table values between QML and C++ by way of JSON text. An incoming value is printed
 * by Qt's JSON classes, parsed again by the codec's own and decoded into the wanted type; an
 * outgoing track takes the same road in reverse. Decoding and encoding errors end here with a
 * debug log line and an empty result.
 */
#include "OstrelUI/table/TrackValues.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/table/TrackList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace ostrel::trackValues {

namespace {

// A table block's JSON form, for QML only.
struct BlockForm {
    std::string id;
    int64_t count = 0;
    std::optional<std::string> revision;
    std::optional<double> accessorySize;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &BlockForm::id), jsonField("count", &BlockForm::count),
                          jsonField("revision", &BlockForm::revision),
                          jsonField("accessorySize", &BlockForm::accessorySize)};
    }
};

Json jsonOf(const QVariant &value)
{
    // Wrapped in a one-element array because a QJsonDocument holds only an array or an object at
    // its top, while the value may be anything.
    const QByteArray text =
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(plainValue(value))}).toJson(QJsonDocument::Compact);
    // Parsing without exceptions: unreadable text gives no array, so the next line answers null.
    const Json wrapped = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    return wrapped.is_array() && wrapped.size() == 1 ? wrapped[0] : Json();
}

template <typename T>
std::optional<std::vector<T>> listOf(const QVariant &value, const char *what)
{
    const QVariant plain = plainValue(value);
    // Tested before jsonOf, which would turn an invalid value into JSON null and lose the
    // difference between absent and empty.
    if (!plain.isValid())
        return std::nullopt;
    try {
        return fromJson<std::vector<T>>(jsonOf(plain));
    } catch (const JsonError &error) {
        log::debug("table", std::string("the ") + what + " given to the track table do not read: " + error.describe());
        return std::vector<T>{};
    }
}

} // namespace

std::vector<Track> tracks(const QVariant &value)
{
    if (const TrackList *list = TrackList::of(value))
        return list->tracks();
    return listOf<Track>(value, "tracks").value_or(std::vector<Track>{});
}

std::optional<std::vector<DiscGroup>> sections(const QVariant &value)
{
    return listOf<DiscGroup>(value, "sections");
}

std::optional<std::vector<TrackTableBlock>> blocks(const QVariant &value)
{
    const std::optional<std::vector<BlockForm>> forms = listOf<BlockForm>(value, "blocks");
    if (!forms)
        return std::nullopt;
    std::vector<TrackTableBlock> result;
    // Left-out optional fields get defaults: {"id": "a", "count": 3} becomes a block with an empty
    // revision and an accessory size of 0.
    for (const BlockForm &form : *forms)
        result.push_back({form.id, form.count, form.revision.value_or(std::string()), form.accessorySize.value_or(0)});
    return result;
}

QVariantMap trackMap(const Track &track)
{
    try {
        const std::string text = encodeJson(track);
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).toVariant().toMap();
    } catch (const JsonError &error) {
        log::debug("table", "a track has no JSON form: " + error.describe());
        return {};
    }
}

QVariantList trackList(const std::vector<Track> &list)
{
    QVariantList result;
    result.reserve(qsizetype(list.size()));
    // A track that fails to encode still adds an empty map, so positions match the input list.
    for (const Track &track : list)
        result.push_back(trackMap(track));
    return result;
}

} // namespace ostrel::trackValues
