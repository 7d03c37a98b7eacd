/*
 * Keeps one named thread running for this object's lifetime, with a context object that lives on
 * it.
 */
#include "OstrelAudio/AudioNetworkThread.h"

namespace ostrel {

AudioNetworkThread::AudioNetworkThread() : m_thread(new QThread), m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("app.ostrel.audio.network"));
    m_context->moveToThread(m_thread);
    // The context is deleted on its own thread as that finishes; the destructor's wait() covers
    // this.
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

AudioNetworkThread::~AudioNetworkThread()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

} // namespace ostrel
