#pragma once
// KeyedTask: work that restarts when its key changes (a view's load keyed by a value).
//
//     KeyedTask<ItemID> load_{[this](ItemID id, CancelToken token) { return loadAlbum(id, token); }};
//     load_.setKey(albumID);       // starts loadAlbum(albumID, token)
//     load_.setKey(otherID);       // cancels the first run, starts loadAlbum(otherID, token2)
//     load_.setKey(otherID);       // same key: nothing happens
//
// Each run has its own token; a new key, restart(), cancel() or destroying the KeyedTask cancels
// the running one (see TaskScope for what cancelling a started task means). The factory must be a
// plain function or a lambda calling a coroutine with by-value parameters, never a capturing
// coroutine lambda. Thread: used from its owner's thread.
#include "OstrelPlatform/TaskScope.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel {

template<typename Key>
class KeyedTask {
public:
    using Factory = std::function<QCoro::Task<void>(Key, CancelToken)>;

    explicit KeyedTask(Factory factory, CancelToken parent = {})
        : factory_(std::move(factory)), parent_(std::move(parent))
    {
    }

    KeyedTask(const KeyedTask &) = delete;
    KeyedTask &operator=(const KeyedTask &) = delete;

    // Starts a run for key unless the current key equals it.
    void setKey(Key key)
    {
        if (key_ && *key_ == key)
            return;
        key_ = std::move(key);
        restart();
    }

    // Cancels the running work (if any) and starts again with the current key (if any).
    void restart()
    {
        scope_.reset();
        if (!key_)
            return;
        scope_ = std::make_unique<TaskScope>(parent_);
        scope_->start(factory_(*key_, scope_->token()));
    }

    // Cancels the running work and forgets the key; the next setKey() always starts.
    void cancel()
    {
        scope_.reset();
        key_.reset();
    }

    const std::optional<Key> &key() const noexcept { return key_; }
    // True while the current run has not finished.
    bool isRunning() const { return scope_ && scope_->activeCount() > 0; }

private:
    Factory factory_;
    CancelToken parent_;
    std::optional<Key> key_;
    std::unique_ptr<TaskScope> scope_;
};

} // namespace ostrel
