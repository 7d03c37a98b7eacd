#pragma once
// ThreadHttpLoader: an HttpLoading that sends each request through an HttpLoader of the calling
// thread. An HttpLoader serves only the thread it lives on; this forwarder lets one object be shared
// by the main thread (length probes) and the audio network thread (range reads, transcoded streams):
// each thread gets its own HttpLoader on first use, kept until that thread ends; the main thread's is
// destroyed at the start of the application object's destructor, so every loader goes in order
// before the process exits.
//
// Thread: any thread that runs a Qt event loop; the returned task or stream is awaited on the thread
// that called send() or open(). Stateless apart from the per-thread loaders.
#include "OstrelPlatform/http/HttpLoading.h"

namespace ostrel {

class ThreadHttpLoader final : public HttpLoading {
public:
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) override;
    std::unique_ptr<HttpStream> open(HttpRequest request, CancelToken token) override;

    // The calling thread's loader, made on first use.
    static std::shared_ptr<HttpLoading> forCurrentThread();
};

} // namespace ostrel
