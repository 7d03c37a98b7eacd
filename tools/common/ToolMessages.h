#pragma once
// How every developer tool speaks on standard error.
//
//   a failure (exit status 1):   "ostrel-remux: cannot rewrite junk.m4a: it is not valid MP4 (...)."
//   bad usage (exit status 2):   "ostrel-decode: no FILE given"
//                                "Try 'ostrel-decode --help' for how to use it."
//
// A failure is one line that names what failed with which input (file, address, id) and, where the
// user can do something about it, what to do. Text that comes from outside (a file's bytes, a name a
// server sent) goes through printable() first, so no raw byte reaches the terminal.
#include <string>
#include <string_view>

namespace ostrel::tool {

inline constexpr int failureStatus = 1;
inline constexpr int usageStatus = 2;

// The text with printable ASCII and well-formed UTF-8 (other than control characters) kept, and
// every other byte written as \xNN.
std::string printable(std::string_view text);

// The one hint that follows a usage error: "Try 'TOOL --help' for how to use it."
std::string helpHint(std::string_view tool);

// Writes "TOOL: PROBLEM" and the hint to standard error; returns usageStatus.
int usageError(std::string_view tool, std::string_view problem);
// The same, then exits with usageStatus.
[[noreturn]] void exitWithUsageError(std::string_view tool, std::string_view problem);

// Writes "TOOL: SENTENCE" to standard error (made printable); returns failureStatus.
int failure(std::string_view tool, std::string_view sentence);
// The same, then exits with failureStatus.
[[noreturn]] void exitWithFailure(std::string_view tool, std::string_view sentence);

// Why a file cannot be opened for reading, in words ("there is no such file", "it is a folder, not a
// file", "it is not readable: permission denied"); empty when it can be.
std::string unreadableFile(const std::string &path);

} // namespace ostrel::tool
