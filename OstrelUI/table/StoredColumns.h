#pragma once
// StoredColumns: the column layout a user chose for one kind of track list (which columns show, and
// the widths of the columns they resized), kept as JSON bytes in the settings store under
// "ostrel.mac.columns." + the kind's raw value. Every table of one kind shares that layout.
//
// JSON: {"visible": ["number","title"], "widths": ["title",240,"artist",180.5]}: "visible" only when
// present; "widths" always, as an array alternating a column's raw value and its width. Reading needs
// "widths"; an unknown column name, a width that is not a number, an odd-length widths array or bad
// JSON makes the whole layout unreadable, which counts as no layout. Stored widths are clamped to
// 44…2000 points, and a width that is not finite counts as absent.
//
// Threads: as the settings store (any thread).
#include "OstrelUI/table/TrackColumn.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class SettingsStore;

struct StoredColumns {
    std::optional<std::vector<TrackColumn>> visible; // absent: the table's default columns apply
    std::map<TrackColumn, double> widths;            // points, of the columns the user resized

    bool operator==(const StoredColumns &) const = default;

    static std::string key(TrackTableKind kind);
    // Compact JSON; none when a width is not finite (nothing is written then).
    static std::optional<QByteArray> encode(const StoredColumns &layout);
    // None for anything unreadable (see above).
    static std::optional<StoredColumns> decode(const QByteArray &bytes);

    // The layout stored for the kind; none when there is none or it cannot be read.
    static std::optional<StoredColumns> load(TrackTableKind kind, const SettingsStore &store);
    // Replaces the stored layout of the kind; an encoding failure writes nothing.
    static void save(const StoredColumns &layout, TrackTableKind kind, SettingsStore &store);

    // The width stored for a column, clamped to the column limits; none when absent.
    std::optional<double> width(TrackColumn column) const;
};

} // namespace ostrel
