#pragma once
// awaitBlocking(task): runs a nested event loop until the task finishes and gives its result, or
// rethrows its exception. (QCoro 0.8's waitFor never returns when the awaited task throws: the
// exception stays in its internal task and its event loop is never quit.)
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace ostrel::test {

namespace detail {

template <typename T>
QCoro::Task<> captureOutcome(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error)
{
    try {
        result->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
}

inline QCoro::Task<> captureOutcome(QCoro::Task<> task, std::exception_ptr *error)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
}

} // namespace detail

template <typename T>
T awaitBlocking(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureOutcome(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor(detail::captureOutcome(std::move(task), &result, &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace ostrel::test
