#pragma once
// AudioNetworkThread: the audio network thread, one QThread with its own event loop on which the
// byte readers start every fetch of playback (AudioSource::read and AudioSource::stream run there),
// so playback never waits for the GUI thread.
//
// Lifecycle: start it before the first deck and keep it until every reader made over it is closed
// and every decode thread has ended; the destructor quits and joins the thread.
// context() is a QObject living on that thread: post work to it (OstrelPlatform/async/Post.h).
#include <QObject>
#include <QThread>

#include <memory>

namespace ostrel {

class AudioNetworkThread {
public:
    AudioNetworkThread();
    ~AudioNetworkThread();
    AudioNetworkThread(const AudioNetworkThread &) = delete;
    AudioNetworkThread &operator=(const AudioNetworkThread &) = delete;

    QObject *context() const { return m_context; }
    QThread *thread() const { return m_thread.get(); }

private:
    std::unique_ptr<QThread> m_thread;
    QObject *m_context; // lives on m_thread; deleted there when the thread finishes
};

} // namespace ostrel
