/*
 * Turns a column layout into JSON bytes and back, and keeps them in a settings store under one key
 * per kind of list. Saving encodes first and writes only on success; loading decodes strictly, so
 * one bad entry discards the whole layout rather than part of it. Width limits are applied when a
 * width is asked for, not when it is read or written.
 */
#include "OstrelUI/table/StoredColumns.h"

#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlatform/system/Log.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr std::string_view keyPrefix = "ostrel.mac.columns.";
// A layout is a few hundred bytes; anything far larger is not one of ours.
constexpr qsizetype largestLayoutBytes = 64 * 1024;

std::optional<TrackColumn> columnNamed(const Json &value)
{
    // get_ref throws on a value of another type, so the type is checked first.
    if (!value.is_string())
        return std::nullopt;
    return fromRawValue<TrackColumn>(value.get_ref<const std::string &>());
}

} // namespace

std::string StoredColumns::key(TrackTableKind kind)
{
    // Saved layouts are found only by this text, so changing the prefix or a kind's raw value
    // leaves them unread.
    return std::string(keyPrefix) + std::string(rawValue(kind));
}

std::optional<QByteArray> StoredColumns::encode(const StoredColumns &layout)
{
    Json object = Json::object();
    if (layout.visible) {
        Json visible = Json::array();
        for (TrackColumn column : *layout.visible)
            visible.push_back(std::string(rawValue(column)));
        object["visible"] = std::move(visible);
    }
    Json widths = Json::array();
    for (const auto &[column, width] : layout.widths) {
        // JSON has no notation for infinity or NaN, so one such width gives up the whole encoding.
        if (!std::isfinite(width))
            return std::nullopt;
        widths.push_back(std::string(rawValue(column)));
        widths.push_back(width);
    }
    object["widths"] = std::move(widths);
    return QByteArray::fromStdString(object.dump());
}

std::optional<StoredColumns> StoredColumns::decode(const QByteArray &bytes)
{
    if (bytes.size() > largestLayoutBytes)
        return std::nullopt;
    // The last argument turns off exceptions: bad JSON comes back as a discarded value.
    const Json object = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    StoredColumns layout;
    if (const auto visible = object.find("visible"); visible != object.end() && !visible->is_null()) {
        if (!visible->is_array())
            return std::nullopt;
        // Made present before any name is read, so an empty array gives an empty list, which
        // differs from an absent one.
        layout.visible.emplace();
        for (const Json &name : *visible) {
            const std::optional<TrackColumn> column = columnNamed(name);
            if (!column)
                return std::nullopt;
            layout.visible->push_back(*column);
        }
    }
    const auto widths = object.find("widths");
    if (widths == object.end() || !widths->is_array() || widths->size() % 2 != 0)
        return std::nullopt;
    // The even length checked above keeps i + 1 in range. The last pair for a column wins: title,
    // 240, title, 300 gives 300.
    for (std::size_t i = 0; i < widths->size(); i += 2) {
        const std::optional<TrackColumn> column = columnNamed((*widths)[i]);
        const Json &width = (*widths)[i + 1];
        if (!column || !width.is_number())
            return std::nullopt;
        const double points = width.get<double>();
        if (std::isfinite(points))
            layout.widths[*column] = points;
        else
            layout.widths.erase(*column);
    }
    return layout;
}

std::optional<StoredColumns> StoredColumns::load(TrackTableKind kind, const SettingsStore &store)
{
    const std::optional<QByteArray> bytes = store.bytesValue(key(kind));
    if (!bytes)
        return std::nullopt;
    std::optional<StoredColumns> layout = decode(*bytes);
    if (!layout)
        log::debug("table", "the stored column layout of " + key(kind) + " cannot be read; using the defaults");
    return layout;
}

void StoredColumns::save(const StoredColumns &layout, TrackTableKind kind, SettingsStore &store)
{
    // When encoding fails, the layout stored earlier stays as it was.
    if (const std::optional<QByteArray> bytes = encode(layout))
        store.setBytes(key(kind), *bytes);
}

std::optional<double> StoredColumns::width(TrackColumn column) const
{
    const auto found = widths.find(column);
    if (found == widths.end() || !std::isfinite(found->second))
        return std::nullopt;
    // A stored 20 comes back as 44 and 3000 as 2000; the map keeps the raw numbers.
    return std::clamp(found->second, trackColumns::minimumWidth, trackColumns::maximumWidth);
}

} // namespace ostrel
