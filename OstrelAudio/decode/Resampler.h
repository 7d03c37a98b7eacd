#pragma once
// Resampler: converts interleaved stereo 32-bit float from a source rate to the session rate with
// libsoxr at very-high quality, streaming, and makes the whole attempt's output exactly
// round(ratio × input frames) frames long at flush(), whatever the filter's latency.
//
// Lifecycle: made fresh for every decode attempt and used by one thread. At equal rates there is no
// converter and samples pass through unchanged, without a copy; so they do, with a ratio of 1, when
// a rate is not a finite number above 0.
#include <cstdint>
#include <memory>
#include <vector>

struct soxr;

namespace ostrel {

class Resampler {
public:
    Resampler(int64_t outputRate, double inputRate);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;

    // Interleaved stereo at the input rate in, interleaved stereo at the output rate out. Fewer than
    // 2 samples give nothing.
    std::vector<float> process(std::vector<float> samples);
    // The same for `frames` frames at `samples`, written to `out` (replacing its contents, reusing its
    // storage without clearing it first). Without a converter process() above passes samples uncopied.
    void process(const float *samples, int64_t frames, std::vector<float> &out);
    // Drains the filter and pads or trims so that the frames answered by process() and flush()
    // together are exactly round(ratio × frames handed to process()). Padding repeats the last
    // frame (a silent frame when nothing is there to repeat).
    std::vector<float> flush();

    double ratio() const { return m_ratio; }
    bool hasConverter() const { return m_converter != nullptr; }
    int64_t framesIn() const { return m_framesIn; }
    int64_t framesOut() const { return m_framesOut; }

private:
    struct SoxrDeleter {
        void operator()(soxr *handle) const;
    };

    // Runs the converter over frames of input (nullptr: end of input, drain) into out.
    void convert(const float *input, int64_t frames, std::vector<float> &out);

    std::unique_ptr<soxr, SoxrDeleter> m_converter;
    double m_ratio = 1;
    int64_t m_framesIn = 0;
    int64_t m_framesOut = 0;
};

} // namespace ostrel
