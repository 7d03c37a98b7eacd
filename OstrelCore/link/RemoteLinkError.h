#pragma once
// RemoteLinkError: why connecting to a play-on player or sending it a command failed.
//   notDelivered: the command did not run (no ready connection, the player rejected it, or the awaited
//                 connection failed or was given up);
//   timedOut:     the command was sent but no answer came in time, the player was dropped while the
//                 answer was awaited, or the wait failed otherwise: the command may have run.
#include <stdexcept>
#include <string_view>

namespace ostrel {

class RemoteLinkError : public std::runtime_error {
public:
    enum class Kind { notDelivered, timedOut };

    explicit RemoteLinkError(Kind kind);
    Kind kind() const { return m_kind; }

    bool operator==(const RemoteLinkError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

std::string_view toString(RemoteLinkError::Kind kind);

} // namespace ostrel
