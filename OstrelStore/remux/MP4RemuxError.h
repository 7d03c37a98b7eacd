#pragma once
// MP4RemuxError: every failure of the MP4 remuxer that is not a file-system error.
//
//   malformed      the file breaks the MP4 rules (a box runs past its parent, a field is cut short, ...)
//   unsupported    the file is valid MP4 but uses something the remuxer does not rewrite (two tracks,
//                  composition offsets, a second sample description, more samples than the demuxer takes)
//   notFragmented  the file has no top-level moof box: there is nothing to rewrite
//
// The message names the offending box or condition in a few English words ("trun before tfhd").
// Two errors are equal when the case and the message are equal.
#include <exception>
#include <string>

namespace ostrel {

class MP4RemuxError : public std::exception {
public:
    enum class Kind { malformed, unsupported, notFragmented };

    static MP4RemuxError malformed(std::string message) { return MP4RemuxError(Kind::malformed, std::move(message)); }
    static MP4RemuxError unsupported(std::string message)
    {
        return MP4RemuxError(Kind::unsupported, std::move(message));
    }
    static MP4RemuxError notFragmented() { return MP4RemuxError(Kind::notFragmented, {}); }

    Kind kind() const noexcept { return m_kind; }
    const std::string &message() const noexcept { return m_message; }
    // In words, with any byte outside printable ASCII as \xNN: "the file is not valid MP4: trun before
    // tfhd", "the file uses what the rewriter does not handle: 2 tracks", "the file is not fragmented
    // (it has no top-level moof box)".
    const char *what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const MP4RemuxError &a, const MP4RemuxError &b)
    {
        return a.m_kind == b.m_kind && a.m_message == b.m_message;
    }

private:
    MP4RemuxError(Kind kind, std::string message);

    Kind m_kind;
    std::string m_message;
    std::string m_what;
};

} // namespace ostrel
