#pragma once
// The parallel form of server operations (the Jellyfin client's browse operations, the radio
// service's instant mixes): children start at once, each ends with its value or its ServerError (held
// as a value, never thrown past the child), the parent waits for every child and reports the one
// error pickServerError chooses.
#include "OstrelCore/values/ServerError.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>
#include <vector>

namespace ostrel {

// A child's outcome: its value or its failure.
template <typename T>
using ChildOutcome = std::variant<T, ServerError>;

// The error to throw for a failure list in the operation's order: none when no entry holds one;
// unauthorized when any entry is unauthorized (a lost sign-in always surfaces as such); otherwise
// the first error in list order.
std::optional<ServerError> pickServerError(const std::vector<std::optional<ServerError>> &failures);
// Throws the error pickServerError chooses, if any.
void throwPickedError(const std::vector<std::optional<ServerError>> &failures);

// Holds a started child's ServerError as its outcome. Other exceptions (cancellation) pass through.
template <typename T>
QCoro::Task<ChildOutcome<T>> childOutcome(QCoro::Task<T> child)
{
    try {
        // Awaited into a local first: g++ 12 frees a temporary twice when a co_await sits inside the
        // expression of a co_return.
        T value = co_await std::move(child);
        co_return ChildOutcome<T>(std::in_place_index<0>, std::move(value));
    } catch (const ServerError &error) {
        co_return ChildOutcome<T>(std::in_place_index<1>, error);
    }
}

template <typename T>
std::optional<ServerError> failureOf(const ChildOutcome<T> &outcome)
{
    if (const auto *error = std::get_if<1>(&outcome))
        return *error;
    return std::nullopt;
}

template <typename T>
T &valueOf(ChildOutcome<T> &outcome)
{
    return std::get<0>(outcome);
}

} // namespace ostrel
