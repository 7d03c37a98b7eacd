#include "OstrelJellyfin/ThreadHttpLoader.h"

#include "OstrelPlatform/http/HttpLoader.h"

#include <QThreadStorage>

namespace ostrel {

namespace {

// QThreadStorage destroys each thread's loader when that thread ends, and the main thread's when the
// application object goes, while its event loop can still take the aborted transfers.
QThreadStorage<std::shared_ptr<HttpLoader>> &threadLoaders()
{
    static QThreadStorage<std::shared_ptr<HttpLoader>> loaders;
    return loaders;
}

} // namespace

std::shared_ptr<HttpLoading> ThreadHttpLoader::forCurrentThread()
{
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
