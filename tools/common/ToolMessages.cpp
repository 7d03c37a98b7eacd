/*
 * Words the tools' error messages and writes them to standard error behind the tool's name.
 * Message text first passes a UTF-8 check that keeps printable characters and escapes the rest
 * byte by byte. The reporting functions return an exit status, which their exiting twins hand to
 * std::exit. A separate check words the reason a file cannot be read so that it fits into such a
 * message.
 */
#include "tools/common/ToolMessages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace ostrel::tool {

namespace {

// The length of the well-formed UTF-8 sequence of a printable character at text[i], or 0.
std::size_t utf8PrintableLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead >= 0x20 && lead < 0x7f)
        return 1;
    std::size_t length = 0;
    char32_t scalar = 0;
    // 0xc0 and 0xc1 are left out because they could only begin overlong forms.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        scalar = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        scalar = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        scalar = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac, the euro
        // sign.
        scalar = (scalar << 6) | (byte(i + k) & 0x3f);
    }
    // Indexed by sequence length. A smaller value is an overlong form: e0 80 80 decodes to 0,
    // below the 0x800 that three bytes need.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (scalar < smallest[length] || scalar > 0x10ffff || (scalar >= 0xd800 && scalar <= 0xdfff))
        return 0;
    if (scalar >= 0x80 && scalar < 0xa0) // C1 control characters
        return 0;
    return length;
}

// strerror's text as the middle of a sentence: "permission denied".
std::string errnoText(int error)
{
    std::string text = std::strerror(error);
    // A lower-case second letter marks an ordinary word; an opening abbreviation such as NFS keeps
    // its capitals.
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = utf8PrintableLength(text, i)) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i]));
        out += escaped;
        // Moving on by a single byte lets a valid character right after a broken one survive.
        ++i;
    }
    return out;
}

std::string helpHint(std::string_view tool)
{
    return "Try '" + std::string(tool) + " --help' for how to use it.";
}

int usageError(std::string_view tool, std::string_view problem)
{
    // A line break inside the problem is escaped as \x0a, so it cannot split the message.
    std::cerr << tool << ": " << printable(problem) << "\n" << helpHint(tool) << std::endl;
    return usageStatus;
}

void exitWithUsageError(std::string_view tool, std::string_view problem)
{
    std::exit(usageError(tool, problem));
}

int failure(std::string_view tool, std::string_view sentence)
{
    std::cerr << tool << ": " << printable(sentence) << std::endl;
    return failureStatus;
}

void exitWithFailure(std::string_view tool, std::string_view sentence)
{
    std::exit(failure(tool, sentence));
}

std::string unreadableFile(const std::string &path)
{
    struct stat about {};
    // stat follows symbolic links, so a dangling link is reported as no such file.
    if (::stat(path.c_str(), &about) != 0) {
        if (errno == ENOENT)
            return "there is no such file";
        return "it cannot be looked at: " + errnoText(errno);
    }
    if (S_ISDIR(about.st_mode))
        return "it is a folder, not a file";
    if (::access(path.c_str(), R_OK) != 0)
        return "it is not readable: " + errnoText(errno);
    return {};
}

} // namespace ostrel::tool
