#pragma once
// KeyedTask: work that restarts when its key changes (a view's load keyed by a value).
//
//     KeyedTask<ItemID> m_load{[this](ItemID id, CancelToken token) { return loadAlbum(id, token); }};
//     m_load.setKey(albumID);       // starts loadAlbum(albumID, token)
//     m_load.setKey(otherID);       // cancels the first run, starts loadAlbum(otherID, token2)
//     m_load.setKey(otherID);       // same key: nothing happens
//
// Each run has its own token; a new key, restart(), cancel() or destroying the KeyedTask cancels
// the running one (see TaskScope for what cancelling a started task means). The factory must be a
// plain function or a lambda calling a coroutine with by-value parameters, never a capturing
// coroutine lambda. Thread: used from its owner's thread.
#include "OstrelPlatform/async/TaskScope.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel {

template <typename Key>
class KeyedTask {
public:
    using Factory = std::function<QCoro::Task<void>(Key, CancelToken)>;

    explicit KeyedTask(Factory factory, CancelToken parent = {})
        : m_factory(std::move(factory)), m_parent(std::move(parent))
    {}

    KeyedTask(const KeyedTask &) = delete;
    KeyedTask &operator=(const KeyedTask &) = delete;

    // Starts a run for key unless the current key equals it.
    void setKey(Key key)
    {
        if (m_key && *m_key == key)
            return;
        m_key = std::move(key);
        restart();
    }

    // Cancels the running work (if any) and starts again with the current key (if any).
    void restart()
    {
        m_scope.reset();
        if (!m_key)
            return;
        m_scope = std::make_unique<TaskScope>(m_parent);
        m_scope->start(m_factory(*m_key, m_scope->token()));
    }

    // Cancels the running work and forgets the key; the next setKey() always starts.
    void cancel()
    {
        m_scope.reset();
        m_key.reset();
    }

    const std::optional<Key> &key() const noexcept { return m_key; }
    // True while the current run has not finished.
    bool isRunning() const { return m_scope && m_scope->activeCount() > 0; }

private:
    Factory m_factory;
    CancelToken m_parent;
    std::optional<Key> m_key;
    std::unique_ptr<TaskScope> m_scope;
};

} // namespace ostrel
