#pragma once
// Helpers of the Jellyfin client tests: run a task to its end and read how it failed; test bytes.
#include "OstrelCore/values/ServerError.h"
#include "tests/support/AwaitBlocking.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel::test {

// Runs task on a local event loop and returns its value, or rethrows its exception (awaitBlocking,
// under the short name these tests use).
template <typename T>
T run(QCoro::Task<T> task)
{
    return awaitBlocking(std::move(task));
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
