#pragma once
// AudioReadError: the audio engine's error for bad or unusable audio data. Byte readers, packet
// sources, the decoder and the mixer report with it.
//
//   malformed    the bytes are damaged, inconsistent or empty (a fixed message)
//   unsupported  the data is valid but cannot be handled: no decoder, a format refused (a fixed message)
//   notSeekable  a SequentialReader was asked for bytes before its buffer
//
// Two errors are equal when they have the same case and, for the first two cases, equal messages.
#include <stdexcept>
#include <string>

namespace ostrel {

class AudioReadError : public std::runtime_error {
public:
    enum class Kind { malformed, unsupported, notSeekable };

    static AudioReadError malformed(std::string message) { return {Kind::malformed, std::move(message)}; }
    static AudioReadError unsupported(std::string message) { return {Kind::unsupported, std::move(message)}; }
    static AudioReadError notSeekable() { return {Kind::notSeekable, std::string()}; }

    Kind kind() const { return m_kind; }
    // The fixed message of malformed and unsupported; empty for notSeekable.
    const std::string &message() const { return m_message; }

    friend bool operator==(const AudioReadError &a, const AudioReadError &b)
    {
        return a.m_kind == b.m_kind && a.m_message == b.m_message;
    }

private:
    AudioReadError(Kind kind, std::string message);

    Kind m_kind;
    std::string m_message;
};

} // namespace ostrel
