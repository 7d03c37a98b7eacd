#pragma once
// AudioFailure: why an item failed to play.
//
//   source(optional ServerError::Kind)  reading the item's bytes failed; the payload is the server
//                                       failure kind when the error was a ServerError, none otherwise
//   decode                              the bytes failed to parse or decode (an AudioReadError)
//
// Two failures are equal when they have the same case and, for source, equal payloads.
#include "OstrelCore/values/ServerError.h"

#include <exception>
#include <optional>
#include <string>

namespace ostrel {

class AudioFailure {
public:
    enum class Kind { source, decode };

    static AudioFailure source(std::optional<ServerError::Kind> serverError = std::nullopt)
    {
        return AudioFailure(Kind::source, serverError);
    }
    static AudioFailure decode() { return AudioFailure(Kind::decode, std::nullopt); }

    // Classifies the error a deck failed with: an AudioReadError is decode, a ServerError is source
    // with its kind, anything else is source without a payload.
    static AudioFailure classify(const std::exception_ptr &error);
    // The text of such an error, for logs and tools: what() of a std::exception, "unknown error"
    // for anything else.
    static std::string describe(const std::exception_ptr &error);

    Kind kind() const { return m_kind; }
    // The payload of source; always none for decode.
    std::optional<ServerError::Kind> serverError() const { return m_serverError; }

    friend bool operator==(const AudioFailure &, const AudioFailure &) = default;

private:
    AudioFailure(Kind kind, std::optional<ServerError::Kind> serverError) : m_kind(kind), m_serverError(serverError) {}

    Kind m_kind;
    std::optional<ServerError::Kind> m_serverError;
};

} // namespace ostrel
