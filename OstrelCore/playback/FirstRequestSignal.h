#pragma once
// FirstRequestSignal: an optional second interface of an AudioSource that reads from a server: it tells
// when its bytes were first asked for (the first read() or stream() call), so that the player sends what
// can wait (the plans of the upcoming items, the stream cache's copies) after the request of the item
// that is about to play, not before it.
//
// whenFirstAsked(then) calls `then` once: at once, on the calling thread, when the bytes were asked for
// already; otherwise on the thread of the first read() or stream() call, as that call starts (before its
// request is sent). `then` must not block and must not call back into the source.
//
// FirstRequestFlag is the part every such source holds: the flag and the callbacks waiting for it.
//
// Threads: every member may be called from any thread.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ostrel {

class FirstRequestSignal {
public:
    virtual ~FirstRequestSignal() = default;
    virtual bool wasAsked() const = 0;
    virtual void whenFirstAsked(std::function<void()> then) = 0;
};

class FirstRequestFlag {
public:
    bool isSet() const
    {
        std::lock_guard guard(m_lock);
        return m_set;
    }

    // Sets the flag; the first call runs the waiting callbacks (outside the lock).
    void set()
    {
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard guard(m_lock);
            if (m_set)
                return;
            m_set = true;
            waiting.swap(m_waiting);
        }
        for (auto &then : waiting)
            then();
    }

    void whenSet(std::function<void()> then)
    {
        {
            std::lock_guard guard(m_lock);
            if (!m_set) {
                m_waiting.push_back(std::move(then));
                return;
            }
        }
        then();
    }

private:
    mutable std::mutex m_lock; // guards m_set and m_waiting
    bool m_set = false;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace ostrel
