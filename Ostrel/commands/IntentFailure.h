#pragma once
// IntentFailure: the error of the command layer and of the automation commands, one case per thing
// the user can do about it, each with the sentence shown to the user (what()).
//
// The command layer turns server errors into these by three fixed mappings:
//   forPlay        playing, searching, suggesting   unreachable -> unreachable, unauthorized -> signedOut,
//                                                   anything else -> nothingToPlay
//   forFavourite   marking a favourite              unreachable -> unreachable, unauthorized -> signedOut,
//                                                   anything else -> failed
//   resolving a stored reference has its own rules (SessionCommands::entities).
// Compared and hashed by case.
#include "OstrelCore/values/ServerError.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

namespace ostrel {

class IntentFailure : public std::exception {
public:
    // In declaration order.
    enum class Kind : uint8_t { signedOut, nothingToPlay, unreachable, failed };
    static constexpr Kind allKinds[] = {Kind::signedOut, Kind::nothingToPlay, Kind::unreachable, Kind::failed};

    explicit IntentFailure(Kind kind) noexcept : m_kind(kind) {}
    static IntentFailure signedOut() noexcept { return IntentFailure(Kind::signedOut); }
    static IntentFailure nothingToPlay() noexcept { return IntentFailure(Kind::nothingToPlay); }
    static IntentFailure unreachable() noexcept { return IntentFailure(Kind::unreachable); }
    static IntentFailure failed() noexcept { return IntentFailure(Kind::failed); }

    static IntentFailure forPlay(const ServerError &error) noexcept;
    static IntentFailure forFavourite(const ServerError &error) noexcept;

    Kind kind() const noexcept { return m_kind; }
    // "Open Ostrel to sign in.", "There is nothing to play yet.", "Can't reach your Jellyfin server.",
    // "Something went wrong. Try again."
    static std::string_view text(Kind kind) noexcept;
    std::string_view text() const noexcept { return text(m_kind); }
    // "signedOut", "nothingToPlay", ...: the case name.
    static std::string_view name(Kind kind) noexcept;
    std::string_view name() const noexcept { return name(m_kind); }
    // The text.
    const char *what() const noexcept override { return text(m_kind).data(); }

    friend bool operator==(const IntentFailure &a, const IntentFailure &b) noexcept { return a.m_kind == b.m_kind; }
    friend bool operator==(const IntentFailure &a, Kind b) noexcept { return a.m_kind == b; }

private:
    Kind m_kind;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::IntentFailure> {
    std::size_t operator()(const ostrel::IntentFailure &failure) const noexcept
    {
        return std::hash<int>()(static_cast<int>(failure.kind()));
    }
};
