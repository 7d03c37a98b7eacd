#pragma once
// downloadToFile: fetches one response body into a file through the streaming HTTP loader, so that the
// file appears whole or not at all.
//
// The body is written to "<destination>.part" as it arrives; when it is complete (as long as the
// Content-Length said, when the server sent one) the part file is renamed to destination. Every failure
// removes the part file. A reader that looks only for destination therefore never sees a file that is
// still growing or was cut short.
//
// Errors:
//   - ServerError by the status rule (401/403 unauthorized, 404 notFound, other 4xx other, 5xx unreachable);
//   - HttpTransportError from the loader (timedOut when nothing moved within request.idleTimeout), and
//     connectionFailed when the body ends before its Content-Length;
//   - ServerError::other when the body passes limits.maxBytes, when the whole download takes longer than
//     limits.maxDuration, or when the file cannot be written or renamed;
//   - CancellationError when token is cancelled.
// Thread: the loader's thread (which runs a Qt event loop). Writes go to the local disk in the pieces the
// network delivers.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/http/HttpLoading.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>

namespace ostrel {

struct DownloadLimits {
    int64_t maxBytes = int64_t(2) << 30;                     // 2 GiB: more than any album-length lossless file
    std::chrono::seconds maxDuration{std::chrono::hours(1)}; // a server trickling bytes cannot hold it for ever
};

// Returns the number of bytes written.
QCoro::Task<int64_t> downloadToFile(HttpLoading &loader, HttpRequest request, QString destination,
                                    DownloadLimits limits, CancelToken token);

} // namespace ostrel
