/*
 * Runs an event loop on its own thread for one context object, and quits and joins it before the
 * thread object is freed.
 */
#include "OstrelAudio/io/AudioNetworkThread.h"

namespace ostrel {

AudioNetworkThread::AudioNetworkThread() : m_thread(std::make_unique<QThread>()), m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("app.ostrel.audio.network"));
    // The object has no parent, which moveToThread requires.
    m_context->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

AudioNetworkThread::~AudioNetworkThread()
{
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

} // namespace ostrel
