/*
 * Completes a wait once and resumes its coroutine on the thread that suspended. suspend() stores
 * the handle and that thread's context object; fire() records the outcome, takes the handle and
 * resumes it directly or through the context's event queue. Both decide under one mutex, so a
 * fire() that comes first makes suspend() decline to suspend.
 */
#include "OstrelPlatform/async/Wakeup.h"

#include "OstrelPlatform/system/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace ostrel::detail {

QObject *threadContext()
{
    thread_local QPointer<QObject> context;
    // Null on first use and again once the object has been deleted, so a later call creates a
    // fresh one.
    if (context.isNull()) {
        auto *object = new QObject;
        QThread *thread = QThread::currentThread();
        QCoreApplication *application = QCoreApplication::instance();
        if (application != nullptr && application->thread() == thread)
            object->setParent(application);
        else
            QObject::connect(thread, &QThread::finished, object, &QObject::deleteLater, Qt::DirectConnection);
        context = object;
    }
    return context.data();
}

bool Wakeup::fire(std::exception_ptr error, Delivery delivery)
{
    std::coroutine_handle<> handle;
    QPointer<QObject> context;
    {
        std::lock_guard lock(m_stateLock);
        if (m_fired)
            return false;
        m_fired = true;
        m_error = std::move(error);
        // Taken under the lock but resumed after its release: an inline resume runs
        // await_resume(), which locks the same mutex.
        handle = std::exchange(m_handle, nullptr);
        context = m_context;
    }
    // No coroutine is suspended yet; the waiter finds the stored outcome when it arrives.
    if (!handle)
        return true;
    const bool sameThread = context && context->thread() == QThread::currentThread();
    if (delivery == Delivery::inlineOnSameThread && sameThread) {
        handle.resume();
        return true;
    }
    if (context)
        QMetaObject::invokeMethod(
            context.data(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    else
        log::warning("async", "a wake-up was dropped: the waiting thread has ended");
    return true;
}

bool Wakeup::cancel()
{
    return fire(std::make_exception_ptr(CancellationError()));
}

bool Wakeup::isFired() const
{
    std::lock_guard lock(m_stateLock);
    return m_fired;
}

bool Wakeup::suspend(std::coroutine_handle<> handle)
{
    QObject *context = threadContext();
    std::lock_guard lock(m_stateLock);
    // fire() may have run since await_ready() looked; returning false lets the coroutine continue
    // at once.
    if (m_fired)
        return false;
    m_handle = handle;
    m_context = context;
    return true;
}

void Wakeup::rethrowIfFailed() const
{
    std::exception_ptr error;
    {
        std::lock_guard lock(m_stateLock);
        error = m_error;
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace ostrel::detail
