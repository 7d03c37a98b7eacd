#include "OstrelJellyfin/ThreadHttpLoader.h"

#include "OstrelPlatform/http/HttpLoader.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadStorage>

#include <mutex>

namespace ostrel {

namespace {

// Threads other than the main one: QThreadStorage destroys each thread's loader on that thread as it
// ends, while the loader's objects still belong to a living thread.
QThreadStorage<std::shared_ptr<HttpLoader>> &threadLoaders()
{
    static QThreadStorage<std::shared_ptr<HttpLoader>> loaders;
    return loaders;
}

// The main thread's loader is held here and destroyed first thing in the application object's
// destructor (a post routine), while the event loop's objects are all still there. Left to the
// thread storage it would go only after the application object, and now and then not at all.
struct MainThreadLoader {
    std::mutex lock; // guards loader
    std::shared_ptr<HttpLoader> loader;
};

MainThreadLoader &mainThreadLoader()
{
    static MainThreadLoader held;
    return held;
}

void releaseMainThreadLoader()
{
    std::shared_ptr<HttpLoader> released;
    {
        std::lock_guard guard(mainThreadLoader().lock);
        released = std::move(mainThreadLoader().loader);
    }
    // destroyed here, outside the lock
}

} // namespace

std::shared_ptr<HttpLoading> ThreadHttpLoader::forCurrentThread()
{
    QCoreApplication *application = QCoreApplication::instance();
    const bool onMainThread = application && QThread::currentThread() == application->thread();
    if (onMainThread) {
        MainThreadLoader &held = mainThreadLoader();
        std::lock_guard guard(held.lock);
        if (!held.loader) {
            held.loader = std::make_shared<HttpLoader>();
            qAddPostRoutine(releaseMainThreadLoader);
        }
        return held.loader;
    }
    auto &loaders = threadLoaders();
    if (!loaders.hasLocalData())
        loaders.setLocalData(std::make_shared<HttpLoader>());
    return loaders.localData();
}

QCoro::Task<HttpResponse> ThreadHttpLoader::send(HttpRequest request, CancelToken token)
{
    return forCurrentThread()->send(std::move(request), std::move(token));
}

std::unique_ptr<HttpStream> ThreadHttpLoader::open(HttpRequest request, CancelToken token)
{
    return forCurrentThread()->open(std::move(request), std::move(token));
}

} // namespace ostrel
