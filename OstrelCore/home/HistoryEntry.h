#pragma once
// HistoryEntry: one line of the listening history: what was played, what to show for it, and when it
// was last played. Its identity in lists is its subject; equality takes all six fields.
//
// JSON: {"subject": ..., "title": ..., "subtitle": ..., "artwork": ..., "tileTitle": ..., "date": seconds
// since 2001-01-01T00:00:00Z}; "subject" and "date" are required, the others are written only when present.
#include "OstrelCore/home/HistorySubject.h"
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/Date.h"

#include <optional>
#include <string>

namespace ostrel {

struct HistoryEntry {
    HistorySubject subject;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<Artwork> artwork;
    std::optional<std::string> tileTitle;
    Date date;

    const HistorySubject &id() const { return subject; }

    bool operator==(const HistoryEntry &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{
            jsonField("subject", &HistoryEntry::subject),     jsonField("title", &HistoryEntry::title),
            jsonField("subtitle", &HistoryEntry::subtitle),   jsonField("artwork", &HistoryEntry::artwork),
            jsonField("tileTitle", &HistoryEntry::tileTitle), jsonField("date", &HistoryEntry::date)};
    }
};

} // namespace ostrel
