/*
 * Picks one error out of a list of child failures, and throws it on request.
 */
#include "OstrelServer/ParallelQueries.h"

namespace ostrel {

std::optional<ServerError> pickServerError(const std::vector<std::optional<ServerError>> &failures)
{
    // Held back until the loop ends, because a later unauthorized wins: {notFound, none,
    // unauthorized} gives unauthorized.
    std::optional<ServerError> first;
    for (const auto &failure : failures) {
        if (!failure)
            continue;
        if (failure->kind() == ServerError::Kind::unauthorized)
            return failure;
        if (!first)
            first = failure;
    }
    return first;
}

void throwPickedError(const std::vector<std::optional<ServerError>> &failures)
{
    if (auto error = pickServerError(failures))
        throw *error;
}

} // namespace ostrel
