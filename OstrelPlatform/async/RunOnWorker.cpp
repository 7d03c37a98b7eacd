/*
 * Hands the job to Qt's global thread pool without waiting for it.
 */
#include "OstrelPlatform/async/RunOnWorker.h"

namespace ostrel::detail {

void startOnWorkerPool(std::function<void()> job)
{
    QThreadPool::globalInstance()->start(std::move(job));
}

} // namespace ostrel::detail
