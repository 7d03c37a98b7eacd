/*
 * Turns the ids and row offsets of dragged tracks into JSON bytes and back. Both decoders answer
 * nullopt for empty or oversized bytes, malformed JSON or too many entries.
 */
#include "OstrelUI/table/TrackDragPayload.h"

#include <QUuid>

namespace ostrel::TrackDragPayload {

QByteArray encode(const std::vector<ItemID> &ids)
{
    return QByteArray::fromStdString(encodeJson(TrackDragItem{ids}));
}

std::optional<std::vector<ItemID>> decode(const QByteArray &bytes)
{
    // The size is checked before parsing, so the cost of a decode stays bounded.
    if (bytes.isEmpty() || bytes.size() > maximumBytes)
        return std::nullopt;
    try {
        TrackDragItem item = decodeJson<TrackDragItem>(bytes.toStdString());
        if (item.ids.size() > maximumRows)
            return std::nullopt;
        // A member of a local is not moved implicitly on return; without the move the ids would be
        // copied.
        return std::move(item.ids);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

QByteArray processToken()
{
    // Made on first use and then constant, so it differs from one run to the next.
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    return token;
}

QByteArray encodeRows(const std::vector<int64_t> &offsets)
{
    return QByteArray::fromStdString(encodeJson(offsets));
}

std::optional<std::vector<int64_t>> decodeRows(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > maximumBytes)
        return std::nullopt;
    try {
        std::vector<int64_t> offsets = decodeJson<std::vector<int64_t>>(bytes.toStdString());
        if (offsets.size() > maximumRows)
            return std::nullopt;
        return offsets;
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace ostrel::TrackDragPayload
