#pragma once
// The owner-alive guard: every member coroutine checks it after each co_await.
//
// A coroutine that belongs to an object must not touch `this` after a suspension unless the object
// still exists and the work is still wanted. Build the guard before the first co_await, from the
// owner (a QObject, or a std::shared_ptr/weak_ptr) and the token the work runs under, and call
// check() after every co_await:
//
//     QCoro::Task<void> LibraryModel::load(ItemID id, CancelToken token)   // parameters by value
//     {
//         OwnerGuard guard(this, token);
//         auto items = co_await m_server->items(id, token);
//         guard.check();                 // throws CancellationError if the model is gone or the load cancelled
//         setItems(std::move(items));    // `this` is safe here
//     }
//
// The token is checked before the owner: while an owner is being destroyed its QPointer still reads
// as alive until ~QObject runs, but the owner's TaskScope has cancelled the token by then.
// The guard itself lives in the coroutine frame and is used on the coroutine's thread only.
#include "OstrelPlatform/async/Cancellation.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace ostrel {

class OwnerGuard {
public:
    // Guards a QObject owner (alive until its destructor has run).
    explicit OwnerGuard(const QObject *owner, CancelToken token = {})
        : m_object(const_cast<QObject *>(owner)), m_usesObject(true), m_token(std::move(token))
    {}

    // Guards an owner held by std::shared_ptr.
    template <typename T>
    explicit OwnerGuard(const std::shared_ptr<T> &owner, CancelToken token = {})
        : m_weak(std::weak_ptr<const void>(owner)), m_token(std::move(token))
    {}
    template <typename T>
    explicit OwnerGuard(const std::weak_ptr<T> &owner, CancelToken token = {})
        : m_weak(std::weak_ptr<const void>(owner)), m_token(std::move(token))
    {}

    // True while the work is wanted and the owner exists.
    bool isAlive() const noexcept
    {
        if (m_token.isCancelled())
            return false;
        return m_usesObject ? !m_object.isNull() : !m_weak.expired();
    }

    // Throws CancellationError when the work was cancelled or the owner is gone.
    void check() const
    {
        if (!isAlive())
            throw CancellationError();
    }

    const CancelToken &token() const noexcept { return m_token; }

private:
    QPointer<QObject> m_object;
    std::weak_ptr<const void> m_weak;
    bool m_usesObject = false;
    CancelToken m_token;
};

} // namespace ostrel
