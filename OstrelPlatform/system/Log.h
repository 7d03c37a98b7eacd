#pragma once
// Diagnostics with an area prefix on every line: "player: listening on port 5123".
//
// Lines go to standard error through Qt's message handler. Debug lines are written only when the
// environment variable OSTREL_DEBUG is set (any value) or setDebugEnabled(true) was called.
// Thread-safe: any thread may log. A secret is never logged; records that hold one print "<redacted>".
#include <functional>
#include <string>
#include <string_view>

namespace ostrel::log {

enum class Level { debug, info, warning, error };

// Writes "area: message" at the given level.
void write(Level level, std::string_view area, std::string_view message);

inline void debug(std::string_view area, std::string_view message)
{
    write(Level::debug, area, message);
}
inline void info(std::string_view area, std::string_view message)
{
    write(Level::info, area, message);
}
inline void warning(std::string_view area, std::string_view message)
{
    write(Level::warning, area, message);
}
inline void error(std::string_view area, std::string_view message)
{
    write(Level::error, area, message);
}

void setDebugEnabled(bool enabled);
bool debugEnabled();

// Replaces where lines go (tests capture them); an empty function restores standard error.
// The sink receives the whole line, prefix included, and may be called from any thread. It runs under
// the log's lock, one line at a time, so it must not log itself; once setSink returns, no line is
// being written to the previous sink.
using Sink = std::function<void(Level, const std::string &line)>;
void setSink(Sink sink);

} // namespace ostrel::log
