/*
 * Holds play reports and sends them one after another, noting which ones are settled. A pass takes
 * three steps: ordered() supplies a copy, run() works through it and returns a Run, and apply()
 * removes the settled ids from pending. run() does not touch pending, so until apply() is called
 * the settled reports are still there and would be sent again by another run.
 */
#include "OstrelCore/playback/PlayOutbox.h"

#include "OstrelPlatform/system/Log.h"

#include <QSet>
#include <algorithm>

namespace ostrel {

std::vector<PlayReport> PlayOutbox::ordered() const
{
    std::vector<PlayReport> reports = pending;
    // Sorts a copy, because pending is a public field and may have been filled without insert().
    std::stable_sort(reports.begin(), reports.end(),
                     [](const PlayReport &a, const PlayReport &b) { return a.playedAt < b.playedAt; });
    return reports;
}

void PlayOutbox::insert(PlayReport report)
{
    // With dates 1, 3, 3, 5, a new report dated 3 goes just before the 5. This keeps pending
    // sorted only if it was sorted before.
    const auto later = std::find_if(pending.begin(), pending.end(),
                                    [&](const PlayReport &other) { return other.playedAt > report.playedAt; });
    pending.insert(later, std::move(report));
}

void PlayOutbox::apply(const Run &run)
{
    // Matching by id and not by position lets pending change between run() and apply(); a report
    // added meanwhile stays.
    QSet<QUuid> settled;
    for (const auto &report : run.confirmed)
        settled.insert(report.id);
    for (const auto &report : run.dropped)
        settled.insert(report.id);
    std::erase_if(pending, [&](const PlayReport &report) { return settled.contains(report.id); });
}

QCoro::Task<PlayOutbox::Run> PlayOutbox::run(std::vector<PlayReport> reports, FetchLastPlayed fetchLastPlayed,
                                             MarkPlayed markPlayed, ReportOutcome outcome, SendStop sendStop)
{
    Run result;
    for (const PlayReport &report : reports) {
        if (report.stop) {
            // The report goes into neither list, so apply() leaves it pending.
            if (!sendStop)
                continue;
            // The error is copied out of the handler because C++ allows no co_await inside a catch
            // block, and the outcome below is awaited.
            std::optional<ServerError> stopError;
            try {
                co_await sendStop(report);
            } catch (const ServerError &error) {
                stopError = error;
            }
            if (stopError && stopError->kind() != ServerError::Kind::notFound) {
                result.stoppedBy = stopError;
                co_return result;
            }
            (stopError ? result.dropped : result.confirmed).push_back(report);
            co_await outcome(report, stopError ? Outcome::dropped : Outcome::confirmed);
            continue;
        }
        std::optional<Date> serverDate;
        std::optional<ServerError> fetchError;
        try {
            serverDate = co_await fetchLastPlayed(report.item);
        } catch (const ServerError &error) {
            fetchError = error;
        }
        if (fetchError) {
            if (fetchError->kind() == ServerError::Kind::notFound) {
                log::debug("outbox", "dropping the report of " + report.item.description() + ": the item is gone");
                result.dropped.push_back(report);
                co_await outcome(report, Outcome::dropped);
                continue;
            }
            result.stoppedBy = fetchError;
            // What was settled before the stop is returned along with the error, so apply() can
            // still remove it.
            co_return result;
        }

        // With no server date, distantPast lets playedAt win. A play at 09:00 against a server
        // date of 10:00 is sent as 10:00, so a late report does not move the fetched date back; a
        // play at 11:00 is sent as 11:00.
        const Date known = serverDate.value_or(Date::distantPast());
        const Date date = report.playedAt > known ? report.playedAt : known;

        std::optional<ServerError> markError;
        try {
            co_await markPlayed(report.item, date);
        } catch (const ServerError &error) {
            markError = error;
        }
        if (markError) {
            result.stoppedBy = markError;
            co_return result;
        }
        result.confirmed.push_back(report);
        co_await outcome(report, Outcome::confirmed);
    }
    // An empty stoppedBy means the walk reached the end, not that every report was settled: stop
    // reports may have been passed over.
    co_return result;
}

} // namespace ostrel
