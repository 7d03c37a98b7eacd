#pragma once
// PlayOutbox: the play reports waiting for the server, and the run that sends them.
//
// run() sends the given reports strictly one at a time, in the given order (the store passes
// ordered()). A report of a stopped play session (its `stop` set) goes out with sendStop: success
// confirms it, notFound drops it, any other ServerError stops the run (without sendStop it is passed
// over and stays). For every other report: fetchLastPlayed(item); notFound drops the report (outcome awaited
// with dropped) and the walk goes on; any other ServerError stops the run. Then markPlayed(item,
// later of the server's date and playedAt; the server's when equal); any ServerError, notFound
// included, stops the run; success confirms the report (outcome awaited with confirmed). A stopped
// run leaves the stopping report and all later ones untouched, for a later run.
//
// The run does no I/O of its own and never fails with a ServerError; other exceptions from the
// operations (CancellationError when the caller is cancelled) pass through unchanged. It touches no
// object but its by-value arguments, so it is safe to await from any owner.
#include "OstrelCore/playback/PlayReport.h"
#include "OstrelCore/values/ServerError.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

struct PlayOutbox {
    std::vector<PlayReport> pending{};

    enum class Outcome { confirmed, dropped };

    struct Run {
        std::vector<PlayReport> confirmed{}; // in the order sent
        std::vector<PlayReport> dropped{};   // in the order met
        std::optional<ServerError> stoppedBy{};
        bool operator==(const Run &) const = default;
    };

    // The server's last-played date of an item, or none; fails with ServerError.
    using FetchLastPlayed = std::function<QCoro::Task<std::optional<Date>>(ItemID)>;
    // Records a play of the item at the date; fails with ServerError.
    using MarkPlayed = std::function<QCoro::Task<void>(ItemID, Date)>;
    // Told of each settled report; cannot fail.
    using ReportOutcome = std::function<QCoro::Task<void>(PlayReport, Outcome)>;
    // Tells the server that the report's play session stopped; fails with ServerError.
    using SendStop = std::function<QCoro::Task<void>(PlayReport)>;

    // pending sorted by playedAt, earliest first; equal dates keep their order.
    std::vector<PlayReport> ordered() const;
    // Inserts before the first report dated later, or at the end (after reports of the same date).
    void insert(PlayReport report);
    // Removes every pending report whose id is among the run's confirmed or dropped reports.
    void apply(const Run &run);

    static QCoro::Task<Run> run(std::vector<PlayReport> reports, FetchLastPlayed fetchLastPlayed, MarkPlayed markPlayed,
                                ReportOutcome outcome, SendStop sendStop = {});

    bool operator==(const PlayOutbox &) const = default;
    static constexpr auto fields() { return std::tuple{jsonField("pending", &PlayOutbox::pending)}; }
};

} // namespace ostrel
