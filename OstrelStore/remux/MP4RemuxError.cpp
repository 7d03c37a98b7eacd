#include "OstrelStore/remux/MP4RemuxError.h"

#include <cstdio>

namespace ostrel {

namespace {

// The message with every byte outside printable ASCII written as \xNN: a box type read from a damaged
// file can be any four bytes, and they must not reach a log or a terminal as they are.
std::string printableMessage(const std::string &message)
{
    std::string out;
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        out += escaped;
    }
    return out;
}

} // namespace

MP4RemuxError::MP4RemuxError(Kind kind, std::string message) : m_kind(kind), m_message(std::move(message))
{
    switch (kind) {
    case Kind::malformed:
        m_what = "the file is not valid MP4: " + printableMessage(m_message);
        break;
    case Kind::unsupported:
        m_what = "the file uses what the rewriter does not handle: " + printableMessage(m_message);
        break;
    case Kind::notFragmented:
        m_what = "the file is not fragmented (it has no top-level moof box)";
        break;
    }
}

} // namespace ostrel
