/*
 * Turns server errors into the few failures a user can act on, and supplies each one's sentence
 * and case name. Both mappings share one helper and differ only in what they make of the remaining
 * errors.
 */
#include "Ostrel/commands/IntentFailure.h"

namespace ostrel {

namespace {

// unreachable and unauthorized are the same in every mapping; the rest differs.
IntentFailure mapped(const ServerError &error, IntentFailure::Kind otherwise) noexcept
{
    switch (error.kind()) {
    case ServerError::Kind::unreachable:
        return IntentFailure::unreachable();
    case ServerError::Kind::unauthorized:
        return IntentFailure::signedOut();
    // A notFound error ends here, for example: forPlay() makes nothingToPlay of it, forFavourite()
    // makes failed.
    default:
        return IntentFailure(otherwise);
    }
}

} // namespace

IntentFailure IntentFailure::forPlay(const ServerError &error) noexcept
{
    return mapped(error, Kind::nothingToPlay);
}

IntentFailure IntentFailure::forFavourite(const ServerError &error) noexcept
{
    return mapped(error, Kind::failed);
}

// The texts are null-terminated literals, so what() may hand out their data.
std::string_view IntentFailure::text(Kind kind) noexcept
{
    switch (kind) {
    case Kind::signedOut:
        return "Open Ostrel to sign in.";
    case Kind::nothingToPlay:
        return "There is nothing to play yet.";
    case Kind::unreachable:
        return "Can't reach your Jellyfin server.";
    // Breaks to the shared last return, so a value outside the enum also yields a valid literal
    // and what() has a pointer to hand out.
    case Kind::failed:
        break;
    }
    return "Something went wrong. Try again.";
}

std::string_view IntentFailure::name(Kind kind) noexcept
{
    switch (kind) {
    case Kind::signedOut:
        return "signedOut";
    case Kind::nothingToPlay:
        return "nothingToPlay";
    case Kind::unreachable:
        return "unreachable";
    case Kind::failed:
        break;
    }
    return "failed";
}

} // namespace ostrel
