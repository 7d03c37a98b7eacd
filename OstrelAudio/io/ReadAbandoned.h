#pragma once
// ReadAbandoned: a read failed because the byte reader itself gave up what it waited for: the reader
// was closed under the read, or the audio network thread that runs its fetches is gone. It is NOT a
// cancellation of the decode thread: the deck loader treats it as a failure of the attempt, never as
// the deck being dropped (that is the decode thread's stop request, seen as CancellationError).
#include <stdexcept>
#include <string>

namespace ostrel {

class ReadAbandoned : public std::runtime_error {
public:
    explicit ReadAbandoned(const std::string &reason = "the byte reader was closed") : std::runtime_error(reason) {}
};

} // namespace ostrel
