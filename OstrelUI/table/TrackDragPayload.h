#pragma once
// TrackDragPayload: what a drag of track rows carries, as MIME data of an in-application drag.
//
//   tracksMimeType    "dev.tolvane.ostrel.tracks": {"ids":[{"kind":"jellyfin","rawValue":"a1"},…]}, the
//                     dragged tracks in row order; read by drop targets outside the table (the
//                     sidebar's playlist rows).
//   tableRowsMimeType "dev.tolvane.ostrel.table-rows": a JSON array of the dragged rows' offsets in the
//                     table's track list ([1,2]); read only by the table the drag came from.
//   processMimeType   "dev.tolvane.ostrel.process": the token of the process the drag came from (a
//                     random UUID drawn once per process), so a receiver can refuse tracks dragged in
//                     from another program or another copy of this one, whatever their ids.
//
// One drag carries every dragged row in one MIME item (a Qt drag has one item), so the lists hold
// all rows at once. Decoding is strict: anything but exactly these forms, or more than a drag can
// hold, gives none. A receiver also checks that the drag comes from this process (the table: its
// source object; other targets: the process token) before it reads either type.
//
//     QMimeData *data = …;
//     data->setData(TrackDragPayload::tracksMimeType, TrackDragPayload::encode(ids));
//     if (const auto ids = TrackDragPayload::decode(data->data(TrackDragPayload::tracksMimeType))) …
//
// Pure functions; any thread.
#include "OstrelCore/values/ItemID.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct TrackDragItem {
    std::vector<ItemID> ids;

    bool operator==(const TrackDragItem &) const = default;
    static constexpr auto fields() { return std::tuple{jsonField("ids", &TrackDragItem::ids)}; }
};

namespace TrackDragPayload {

inline const QString tracksMimeType = QStringLiteral("dev.tolvane.ostrel.tracks");
inline const QString tableRowsMimeType = QStringLiteral("dev.tolvane.ostrel.table-rows");
inline const QString processMimeType = QStringLiteral("dev.tolvane.ostrel.process");

// The most rows one drag carries, and the most bytes either payload may have.
inline constexpr std::size_t maximumRows = 100000;
inline constexpr qsizetype maximumBytes = 16 * 1024 * 1024;

QByteArray encode(const std::vector<ItemID> &ids);
// The ids, in order; none unless the bytes are exactly a TrackDragItem within the bounds.
std::optional<std::vector<ItemID>> decode(const QByteArray &bytes);

// This process's token, as carried under processMimeType.
QByteArray processToken();

QByteArray encodeRows(const std::vector<int64_t> &offsets);
// The offsets, in order; none unless the bytes are a JSON array of whole numbers within the bounds.
std::optional<std::vector<int64_t>> decodeRows(const QByteArray &bytes);

} // namespace TrackDragPayload

} // namespace ostrel
