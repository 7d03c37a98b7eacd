#pragma once
// Polls a condition that another thread makes true.
#include <chrono>
#include <thread>

namespace ostrel::test {

// Waits, checking every millisecond, until predicate holds; false when it still does not after limit.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ostrel::test
