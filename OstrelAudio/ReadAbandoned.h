#pragma once
// ReadAbandoned: a read failed because the byte reader itself gave up the fetch it waited for,
// because the reader was closed. It is NOT a cancellation of the decode task: the deck loader
// treats it as a failure of the attempt, never as the deck being dropped (which is
// CancellationError, or the decode thread's stop request).
#include <stdexcept>

namespace ostrel {

class ReadAbandoned : public std::runtime_error {
public:
    ReadAbandoned() : std::runtime_error("the byte reader was closed") {}
};

} // namespace ostrel
