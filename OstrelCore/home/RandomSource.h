#pragma once
// RandomSource: a generator of uniformly distributed 64-bit values, advanced by each draw. Radio
// batches draw from it; the application passes the operating system's source (not reproducible),
// tests pass a seeded one.
//
// Threads: a source belongs to the task that uses it for the duration of a call. The system source
// may be used from any thread.
#include <cstdint>
#include <random>

namespace ostrel {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint64_t next() = 0;

    // The operating system's random source (QRandomGenerator::system()).
    static RandomSource &system();
};

// A reproducible source for tests and tools.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint64_t seed) : m_engine(seed) {}
    uint64_t next() override { return m_engine(); }

private:
    std::mt19937_64 m_engine;
};

} // namespace ostrel
