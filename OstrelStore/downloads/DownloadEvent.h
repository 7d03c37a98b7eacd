#pragma once
// The values the download queue (BackgroundDownloader) speaks in: one track to download (DownloadJob,
// the queue's Job), the queue's retry policy (DownloadRetry), the events its listeners receive
// (DownloadEvent) and the events its transfer session's delegate hands it (SessionEvent).
//
// Job JSON: {"accountKey": text, "track": Track, "delivered": AudioFormat, "fileName": text}, all four
// required, further keys ignored. It is the description kept with each transfer task, which is how a
// job outlives a restart.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelStore/index/DownloadedTrack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

struct DownloadJob {
    std::string accountKey{};
    Track track{};
    AudioFormat delivered{};
    std::string fileName{}; // inside the Downloads folder; one per job

    bool operator==(const DownloadJob &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("accountKey", &DownloadJob::accountKey), jsonField("track", &DownloadJob::track),
                          jsonField("delivered", &DownloadJob::delivered),
                          jsonField("fileName", &DownloadJob::fileName)};
    }

    // A new file name: a random UUID in upper-case text, with "." and the container hint when the whole
    // name is one safe path component (a hint from a server is outside text), else the bare UUID.
    static std::string makeFileName(const std::optional<std::string> &containerHint);
    // The job of a task's description; none when there is none or it is not a Job JSON.
    static std::optional<DownloadJob> fromDescription(const std::optional<std::string> &description);
};

struct DownloadRetry {
    int64_t maxAttempts = 3; // attempts in all, the first one included
    double base = 0.25;      // seconds

    // (unit + 1) × base × 2^(attempt - 1) seconds for the attempt that has just failed (counted from
    // 1); the power is an integer shift: attempt - 1 below 0 counts as 0, above 63 gives 0.
    double delay(int64_t attempt, double unit) const;
    bool operator==(const DownloadRetry &) const = default;
};

struct DownloadEvent {
    struct Saved {
        DownloadedTrack download;
        std::string account;
    };
    struct Failed {
        DownloadJob job;
        ServerError error;
        // The disk holding the downloads is full (or would be left with less than the free-space
        // reserve): not the server's fault; error is other.
        bool noSpace = false;
    };
    struct LimitReached {
        std::string account;
        std::vector<DownloadJob> cancelled; // the account's queued jobs that were dropped, in queue order
    };
    // Declared for completeness; the queue never sends it.
    struct SessionFinished {};

    enum class Kind { saved, failed, limitReached, sessionFinished };
    std::variant<Saved, Failed, LimitReached, SessionFinished> value;

    Kind kind() const { return Kind(value.index()); }
    const Saved *saved() const { return std::get_if<Saved>(&value); }
    const Failed *failed() const { return std::get_if<Failed>(&value); }
    const LimitReached *limitReached() const { return std::get_if<LimitReached>(&value); }
};

struct SessionEvent {
    // The file is in the Downloads folder (not yet recorded); account is the job's.
    using Saved = DownloadEvent::Saved;
    struct Failed {
        DownloadJob job;
        ServerError error;
        bool transient = false;
        int64_t task = 0;
        bool noSpace = false; // as DownloadEvent::Failed's
    };
    struct SessionFinished {};

    std::variant<Saved, Failed, SessionFinished> value;
};

} // namespace ostrel
