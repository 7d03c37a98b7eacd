#pragma once
// ServerError: the one error of all server work.
//
// Every asynchronous server operation throws it; `ServerError::fromStatus` is the single status rule
// that every request applies. It is a bare kind: no message, no payload. Screens word it themselves;
// `what()` only names the case for diagnostics ("ServerError.unreachable").
//
// Who receives it decides what happens: the account layer signs the user out on `unauthorized`.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

namespace ostrel {

class ServerError : public std::exception {
public:
    // In declaration order.
    enum class Kind : uint8_t {
        unreachable,  // transport failure or time-out; status 500 and above; a URL that cannot be built
        unauthorized, // status 401 or 403 of an ordinary request; a client without a user id
        notFound,     // status 404; an identifier rejected before sending
        tooOld,       // the server's version is below 10.9.0 (address probe)
        refused,      // the server declined to sign this account in
        other,        // any other status below 500; an answer that does not decode
    };
    static constexpr Kind allKinds[] = {Kind::unreachable, Kind::unauthorized, Kind::notFound,
                                        Kind::tooOld,      Kind::refused,      Kind::other};

    explicit ServerError(Kind kind) noexcept : m_kind(kind) {}

    static ServerError unreachable() noexcept { return ServerError(Kind::unreachable); }
    static ServerError unauthorized() noexcept { return ServerError(Kind::unauthorized); }
    static ServerError notFound() noexcept { return ServerError(Kind::notFound); }
    static ServerError tooOld() noexcept { return ServerError(Kind::tooOld); }
    static ServerError refused() noexcept { return ServerError(Kind::refused); }
    static ServerError other() noexcept { return ServerError(Kind::other); }

    // The status rule: none for 200 to 299; 401 and 403 unauthorized; 404 notFound; any other value
    // up to 499 (1xx, 3xx, negative values included) other; 500 and above unreachable.
    static std::optional<ServerError> fromStatus(int64_t status) noexcept;

    Kind kind() const noexcept { return m_kind; }

    // "unreachable", "unauthorized", ...: the case name.
    static std::string_view name(Kind kind) noexcept;
    std::string_view name() const noexcept { return name(m_kind); }

    // "ServerError.<case>", for logs.
    const char *what() const noexcept override;

    friend bool operator==(const ServerError &a, const ServerError &b) noexcept { return a.m_kind == b.m_kind; }
    friend bool operator==(const ServerError &a, Kind b) noexcept { return a.m_kind == b; }

private:
    Kind m_kind;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::ServerError> {
    std::size_t operator()(const ostrel::ServerError &error) const noexcept
    {
        return std::hash<int>()(static_cast<int>(error.kind()));
    }
};
