#pragma once
// Helpers of the Jellyfin client tests: run a task to its end and read how it failed; test bytes.
#include "OstrelCore/ServerError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace ostrel::test {

// QCoro::waitFor does not carry a task's exception out (its loop would never end), so the task runs
// inside a coroutine that keeps the value or the exception, and only that one is waited for.
template <typename T>
struct Ending {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> keepEnding(QCoro::Task<T> task, Ending<T> *ending)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            ending->value = true;
        } else {
            // Into a local first: GCC 12 frees a co_await result twice when it is a call's argument.
            T value = co_await std::move(task);
            ending->value.emplace(std::move(value));
        }
    } catch (...) {
        ending->error = std::current_exception();
    }
}

// Runs task on a local event loop and returns its value, or rethrows its exception.
template <typename T>
T run(QCoro::Task<T> task)
{
    Ending<T> ending;
    QCoro::waitFor(keepEnding(std::move(task), &ending));
    if (ending.error)
        std::rethrow_exception(ending.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*ending.value);
}

// Runs task on a local event loop; the ServerError case it failed with, or none when it succeeded.
template <typename T>
std::optional<ServerError::Kind> failureOf(QCoro::Task<T> task)
{
    try {
        run(std::move(task));
    } catch (const ServerError &error) {
        return error.kind();
    }
    return std::nullopt;
}

// Bytes of a served file that do not repeat every 256 bytes, nor every 64 KiB or 1 MiB, so a range
// read from the wrong offset shows.
inline QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251 + i / 65521) & 0xff);
    return bytes;
}

inline std::string kindName(std::optional<ServerError::Kind> kind)
{
    return kind ? std::string(ServerError::name(*kind)) : std::string("success");
}

} // namespace ostrel::test
