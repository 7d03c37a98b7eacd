/*
 * Supplies the two callables with which the engine core starts decoding and lets go of sources.
 * The starter packs source, buffer and rate into a context for a loader owned by the returned
 * task; the closer posts the close to the network context. Both capture raw pointers, valid only
 * while their targets live.
 */
#include "OstrelAudio/engine/EngineDecks.h"

#include "OstrelAudio/decode/DeckLoader.h"
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelPlatform/async/Post.h"

#include <QCoro/QCoroTask>

namespace ostrel {

namespace {

class LoaderTask final : public DeckTask {
public:
    LoaderTask(DeckLoadContext context, QThreadPool *reaper)
        : m_loader(std::make_unique<DeckLoader>(std::move(context))), m_reaper(reaper)
    {}
    ~LoaderTask() override
    {
        m_loader->stop();
        // The pool's callable must be copyable, which a lambda holding a unique_ptr is not, so
        // ownership moves to a shared_ptr first. The stop above comes earlier so that the later
        // join is short.
        std::shared_ptr<DeckLoader> loader(std::move(m_loader));
        m_reaper->start([loader]() mutable { loader.reset(); }); // joins the thread there
    }
    void cancel() override { m_loader->stop(); }

private:
    std::unique_ptr<DeckLoader> m_loader;
    QThreadPool *m_reaper;
};

// The source is taken by value so that the coroutine's frame keeps it alive until the close
// completes.
QCoro::Task<> closeSource(std::shared_ptr<AudioSource> source)
{
    co_await source->close();
}

} // namespace

DeckStarter EngineDecks::starter(QObject *networkContext, QThreadPool *reaper)
{
    return [networkContext, reaper](const AudioItem &item, std::shared_ptr<DeckBuffer> buffer,
                                    int64_t sampleRate) -> std::unique_ptr<DeckTask> {
        DeckLoadContext context;
        context.source = item.source;
        context.buffer = std::move(buffer);
        context.sampleRate = sampleRate;
        context.networkContext = networkContext;
        return std::make_unique<LoaderTask>(std::move(context), reaper);
    };
}

EngineCore::SourceCloser EngineDecks::closer(QObject *networkContext)
{
    return [networkContext](std::shared_ptr<AudioSource> source) {
        postTo(networkContext, [source] {
            QCoro::Task<> closing = closeSource(source); // runs on by itself; nobody awaits it
        });
    };
}

} // namespace ostrel
