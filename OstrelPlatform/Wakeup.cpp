/*
 * Resumes a suspended coroutine at most once, on the thread where it waited. suspend stores the
 * handle with that thread's context object; the first fire or cancel takes the handle and resumes
 * it directly or through a queued call to that object. rethrowIfFailed then throws the error that
 * fire was given, if there was one. The lock is released before the coroutine runs.
 */
#include "OstrelPlatform/Wakeup.h"

#include "OstrelPlatform/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace ostrel::detail {

QObject *threadContext()
{
    thread_local QPointer<QObject> context;
    // Also true after the object was deleted, since QPointer clears itself; a new one is then
    // made.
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
        std::lock_guard lock(stateLock_);
        // The first call wins: a cancel after a fire returns false and its error is dropped.
        if (fired_)
            return false;
        fired_ = true;
        error_ = std::move(error);
        handle = std::exchange(handle_, nullptr);
        context = context_;
    }
    // Fired before suspend: fired_ and error_ stay set for the calls that follow.
    if (!handle)
        return true;
    const bool sameThread = context && context->thread() == QThread::currentThread();
    if (delivery == Delivery::inlineOnSameThread && sameThread) {
        handle.resume();
        return true;
    }
    if (context)
        QMetaObject::invokeMethod(context.data(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    else
        log::warning("async", "a wake-up was dropped: the waiting thread has ended");
    return true;
}

bool Wakeup::cancel() { return fire(std::make_exception_ptr(CancellationError())); }

bool Wakeup::isFired() const
{
    std::lock_guard lock(stateLock_);
    return fired_;
}

bool Wakeup::suspend(std::coroutine_handle<> handle)
{
    QObject *context = threadContext();
    std::lock_guard lock(stateLock_);
    // Checked under the same lock as fire, so a wake-up that came first is not lost; the handle is
    // then not stored.
    if (fired_)
        return false;
    handle_ = handle;
    context_ = context;
    return true;
}

void Wakeup::rethrowIfFailed() const
{
    std::exception_ptr error;
    {
        std::lock_guard lock(stateLock_);
        error = error_;
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace ostrel::detail
