/*
 * Builds the what() text from the case and its message, while both stay readable on their own.
 */
#include "OstrelAudio/io/AudioReadError.h"

namespace ostrel {

namespace {
std::string describe(AudioReadError::Kind kind, const std::string &message)
{
    switch (kind) {
    case AudioReadError::Kind::malformed:
        return "malformed audio: " + message;
    case AudioReadError::Kind::unsupported:
        return "unsupported audio: " + message;
    case AudioReadError::Kind::notSeekable:
        return "the stream cannot go back";
    }
    return message;
}
} // namespace

// The base is built first, so describe() reads message before it is moved from.
AudioReadError::AudioReadError(Kind kind, std::string message)
    : std::runtime_error(describe(kind, message)), m_kind(kind), m_message(std::move(message))
{}

} // namespace ostrel
