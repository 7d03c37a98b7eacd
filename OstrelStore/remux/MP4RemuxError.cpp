#include "OstrelStore/remux/MP4RemuxError.h"

namespace ostrel {

MP4RemuxError::MP4RemuxError(Kind kind, std::string message) : m_kind(kind), m_message(std::move(message))
{
    switch (kind) {
    case Kind::malformed:
        m_what = "malformed: " + m_message;
        break;
    case Kind::unsupported:
        m_what = "unsupported: " + m_message;
        break;
    case Kind::notFragmented:
        m_what = "notFragmented";
        break;
    }
}

} // namespace ostrel
